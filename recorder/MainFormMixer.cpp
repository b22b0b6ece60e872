// The recorder window's mixer panel: microphone level and selection, playback volume and mute
// on the system mixer, and the switches of the overlays' DC remover and compressor.

#include "platform/system/Application.h"
#include "platform/system/Exception.h"
#include "recorder/MainForm.h"

#include <QScopedValueRollback>

#include <cstring>

using platform::widgets::PictureButton;

namespace {

// ComboBox3Change reports this through the application when the system has no mixer, instead of
// throwing it.
const char* const SNoMixer = "No mixer present in the system !";

// The line list's indexes of the two destinations the panel works on.
constexpr std::int32_t PlaybackDestination = 0;
// ComboBox3Change renames the first two destinations "Playback" and "Recording".
constexpr std::int32_t RecordingDestination = 1;

// The name array may fill its whole size without a terminating zero, so strnlen stops the read at
// the array's end.
QString LineName(const platform::mixer::MixerLine& line)
{
    return QString::fromUtf8(line.name, qsizetype(strnlen(line.name, sizeof line.name)));
}

// A switch is checked while its checked picture is shown; a click on either picture toggles it.
bool Checked(const PictureButton* checked)
{
    return !checked->isHidden();
}

void Toggle(PictureButton* checked)
{
    checked->setVisible(checked->isHidden());
}

// What ReadLineState tells of one line.
struct LineState {
    // A state starts as a line with nothing to control: no volume, no mute or selection, and both
    // controls disabled.
    std::int32_t leftVolume = -1;
    std::int32_t rightVolume = -1;
    std::int32_t muteOrSelect = -1;
    bool isStereo = false;
    bool volumeDisabled = true;
    bool muteDisabled = true;
    bool selectsSource = false;
};

// Source -1 stands for the destination's own line. ComboBox2 lists that line first and the
// destination's connections after it, which is why callers pass the list index minus one.
LineState ReadLine(TAudioMixer& mixer, std::int32_t destination, std::int32_t source)
{
    LineState state;
    mixer.ReadLineState(destination, source, state.leftVolume, state.rightVolume,
                        state.muteOrSelect, state.isStereo, state.volumeDisabled,
                        state.muteDisabled, state.selectsSource);
    return state;
}

}  // namespace

void TForm1::CreateMixerAccess()
{
    // The connections of ComboBox1, ComboBox2 and slMicLevel are stored so that ComboBox3Change
    // can cut them when no mixer is found.
    Mixer = new TAudioMixer(this);
    ALRemoveDC1 = new AudioStageSwitch(this);
    ALAudioCompressor1 = new AudioStageSwitch(this);

    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    comboBox1Changed_ =
        connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    comboBox2Changed_ =
        connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    slMicLevelChanged_ =
        connect(slMicLevel, &QSlider::valueChanged, this, [this] { slMicLevelChange(); });
    connect(slVolume, &QSlider::valueChanged, this, [this] { slVolumeChange(); });
    // Each switch is two pictures, and both call the same handler, so a click on either one
    // toggles the switch.
    for (PictureButton* picture : {radiobox1, radiobox1checked})
        picture->SetOnClick([this] { radiobox1checkedClick(); });
    for (PictureButton* picture : {radiobox2, radiobox2checked})
        picture->SetOnClick([this] { radiobox2checkedClick(); });
    for (PictureButton* picture : {radiobox3, radiobox3checked})
        picture->SetOnClick([this] { radiobox3checkedClick(); });
    for (PictureButton* picture : {radiobox4, radiobox4checked})
        picture->SetOnClick([this] { radiobox4checkedClick(); });
}

void TForm1::MixerPanelStartUp()
{
    // Order matters here. The mixer list is filled and ComboBox3Change fills the destinations;
    // then the recording destination's sources are listed so the microphone can be found.
    // MicrophoneIndex ends as the last item named "Microphone", and it keeps its earlier value if
    // there is none.
    for (std::int32_t i = 0; i < Mixer->MixerCount(); ++i)
        ComboBox3->addItem(QString("Mixer %1").arg(i));
    if (ComboBox3->count() > 0)
        ComboBox3->setCurrentIndex(0);
    ComboBox3Change();
    // The microphone is looked for among the recording destination's lines; a mixer without
    // one has no microphone part.
    if (ComboBox1->count() > RecordingDestination) {
        ComboBox1->setCurrentIndex(RecordingDestination);
        ComboBox1Change();
        for (int i = 0; i < ComboBox2->count(); ++i)
            if (ComboBox2->itemText(i) == "Microphone")
                MicrophoneIndex = i;
    }
    FUpdatingMixer = false;

    // The sliders and switches show what the mixer holds, and nothing is written back: writing
    // an unselected microphone would deselect (mute) the user's recording source.
    ReadBackLine(RecordingDestination, MicrophoneIndex - 1, slMicLevel, radiobox1checked);
    // The playback slider and switch follow the playback destination's own line.
    ReadBackLine(PlaybackDestination, -1, slVolume, radiobox2checked);
}

void TForm1::ReadBackLine(std::int32_t destination, std::int32_t source, QSlider* slider,
                          PictureButton* checked)
{
    const LineState state = ReadLine(*Mixer, destination, source);
    // Until this function returns, the raised flag makes the slider's change handlers return
    // without writing to the mixer. The flag's earlier value is restored afterwards.
    const QScopedValueRollback updating(FUpdatingMixer, true);
    slider->setValue(state.leftVolume);
    // When the line has no volume control, the slider is hidden, and so its switch is left
    // unchecked too.
    slider->setVisible(!state.volumeDisabled);
    // A line without mute or selection (-1) leaves its switch unchecked.
    checked->setVisible(!slider->isHidden() && state.muteOrSelect > 0);
}

void TForm1::ComboBox3Change()
{
    // With an empty list the index is -1, and the mixer keeps its current id.
    const int chosen = ComboBox3->currentIndex();
    if (chosen >= 0 && chosen < Mixer->MixerCount())
        Mixer->SetMixerId(chosen);
    ComboBox1->clear();
    if (Mixer->MixerCount() < 1) {
        // The volume slider keeps its handler: it writes to no mixer.
        disconnect(comboBox1Changed_);
        disconnect(comboBox2Changed_);
        disconnect(slMicLevelChanged_);
        platform::Application::ReportException(platform::Exception(SNoMixer));
    } else {
        const TMixerDestinations& destinations = Mixer->Destinations();
        for (std::int32_t d = 0; d < destinations.Count(); ++d)
            ComboBox1->addItem(LineName(destinations.Items(d)->Line()));
        if (ComboBox1->count() > 0) {
            ComboBox1->setItemText(PlaybackDestination, "Playback");
            if (ComboBox1->count() > RecordingDestination)
                ComboBox1->setItemText(RecordingDestination, "Recording");
            ComboBox1->setCurrentIndex(0);
            ComboBox1Change();
        }
    }
    // The mixer list is shown only when there are more than two mixers.
    ComboBox3->setVisible(ComboBox3->count() > 2);
    FUpdatingMixer = false;
}

void TForm1::ComboBox1Change()
{
    ComboBox2->clear();
    if (const TMixerDestination* destination =
            Mixer->Destinations().Items(ComboBox1->currentIndex())) {
        ComboBox2->addItem(LineName(destination->Line()));
        const TMixerConnections& sources = destination->Connections();
        for (std::int32_t s = 0; s < sources.Count(); ++s)
            ComboBox2->addItem(LineName(sources.Items(s)->Line()));
    }
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        ComboBox2Change();
    }
}

void TForm1::ComboBox2Change()
{
    // The item index minus one selects the same line that ComboBox1Change listed at that index.
    const LineState state =
        ReadLine(*Mixer, ComboBox1->currentIndex(), ComboBox2->currentIndex() - 1);
    const QScopedValueRollback updating(FUpdatingMixer, true);
    slMicLevel->setVisible(!state.volumeDisabled);
    // A hidden slider keeps its old value.
    if (!slMicLevel->isHidden())
        slMicLevel->setValue(state.leftVolume);
}

void TForm1::slMicLevelChange()
{
    // The flag is set while controls are being filled from the mixer, and also during this
    // handler's own write, so neither case writes back.
    if (FUpdatingMixer)
        return;
    const QScopedValueRollback updating(FUpdatingMixer, true);
    const std::int32_t level = slMicLevel->value();
    // The same level is written to both channels, with 1 for a checked switch and 0 for an
    // unchecked one.
    Mixer->WriteLineState(RecordingDestination, MicrophoneIndex - 1, level, level,
                          Checked(radiobox1checked) ? 1 : 0);
}

void TForm1::slVolumeChange()
{
    if (FUpdatingMixer)
        return;
    const QScopedValueRollback updating(FUpdatingMixer, true);
    const std::int32_t volume = slVolume->value();
    Mixer->WriteLineState(PlaybackDestination, -1, volume, volume,
                          Checked(radiobox2checked) ? 1 : 0);
}

void TForm1::radiobox1checkedClick()
{
    Toggle(radiobox1checked);
    // The switch changes first, so the write carries its new state along with the current level.
    slMicLevelChange();
}

void TForm1::radiobox2checkedClick()
{
    Toggle(radiobox2checked);
    slVolumeChange();
}

void TForm1::radiobox3checkedClick()
{
    Toggle(radiobox3checked);
    cbDCoffsetClick();
}

void TForm1::radiobox4checkedClick()
{
    Toggle(radiobox4checked);
    cbCompressionClick();
}

void TForm1::cbDCoffsetClick()
{
    // Turning the DC remover off also disables the scope's capture, while turning compression on
    // enables it.
    if (Checked(radiobox3checked)) {
        ALRemoveDC1->SetEnabled(true);
    } else {
        ALAudioIn1->SetEnabled(false);
        ALRemoveDC1->SetEnabled(false);
    }
}

void TForm1::cbCompressionClick()
{
    if (Checked(radiobox4checked)) {
        ALAudioCompressor1->SetEnabled(true);
        ALAudioIn1->SetEnabled(true);
    } else {
        ALAudioCompressor1->SetEnabled(false);
    }
}
