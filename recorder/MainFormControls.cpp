// The recorder window's controls and components, in their places and with their settings.

#include "recorder/MainForm.h"
#include "platform/widgets/Fonts.h"
#include "recorder/Pictures.h"

using platform::widgets::PictureButton;
using platform::widgets::TrebuchetFont;

namespace {

const QColor WindowBackground(0x30, 0x30, 0x30);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor FieldBackground(0x20, 0x20, 0x20);
const QColor ListBackground(0x40, 0x40, 0x40);
const QColor Maroon(0x80, 0x00, 0x00);

// Sets the Window, Base and Button roles together, so the colour shows whichever role the widget
// paints its background with. Auto-fill is what makes a plain QWidget paint its Window role at
// all.
void SetBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
}

QLabel* Caption(QWidget* parent, const QString& text, QRect place,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(alignment);
    return label;
}

QLineEdit* Field(QWidget* parent, QRect place)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(place);
    field->setFrame(false);
    SetBackground(field, FieldBackground);
    return field;
}

// An editable list that shows a prompt rather than a preset. NoInsert keeps typed text out of the
// items. The index of -1 comes after addItems, which selects the first item of an empty list. The
// edit text is set last so that clearing the selection does not blank it. The cursor at 0 shows
// the start of a prompt longer than the field.
QComboBox* List(QWidget* parent, QRect place, const QString& hint, const QString& text,
                const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setGeometry(place);
    list->setToolTip(hint);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setEditText(text);
    list->lineEdit()->setCursorPosition(0);
    SetBackground(list, ListBackground);
    return list;
}

// The value is set after the range, so it is not clamped by the slider's default range. For
// example, the sweep's 1024 would otherwise end up at 99.
QSlider* Slider(QWidget* parent, Qt::Orientation orientation, QRect place, const QString& hint,
                int minimum, int maximum, int value)
{
    auto* slider = new QSlider(orientation, parent);
    slider->setGeometry(place);
    slider->setToolTip(hint);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setValue(value);
    return slider;
}

// A smooth vertical bar on black.
QProgressBar* Meter(QWidget* parent, QRect place, int minimum, int maximum, const QColor& bar)
{
    // Starts at the minimum, so the bar is empty until the first peaks arrive. The chunk takes the
    // colour's "#rrggbb" name, for example "#00bbbb" for the left meter.
    auto* meter = new QProgressBar(parent);
    meter->setOrientation(Qt::Vertical);
    meter->setGeometry(place);
    meter->setRange(minimum, maximum);
    meter->setValue(minimum);
    meter->setTextVisible(false);
    meter->setStyleSheet(QString("QProgressBar { background: black; border: none; }"
                                 "QProgressBar::chunk { background: %1; }")
                             .arg(bar.name()));
    return meter;
}

// A plain widget filled with one colour. With a height of 1 it draws the maroon rules across the
// oscilloscope.
QWidget* Line(QWidget* parent, QRect place, const QColor& colour)
{
    auto* line = new QWidget(parent);
    line->setGeometry(place);
    SetBackground(line, colour);
    return line;
}

// Fills in the derived PCM fields. For 48000 Hz, 2 channels and 16 bits, the block align is 2 * 16
// / 8 = 4 bytes and the average rate is 48000 * 4 = 192000 bytes per second. Plain PCM carries no
// extra format bytes.
TdeWaveFormat Pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    TdeWaveFormat format;
    format.SetFormatTag(TdeWaveFormat::PCM);
    format.SetChannels(channels);
    format.SetSamplesPerSec(rate);
    format.SetBitsPerSample(bits);
    format.SetBlockAlign(static_cast<std::uint16_t>(channels * bits / 8));
    format.SetAvgBytesPerSec(rate * format.BlockAlign());
    format.SetExtraSize(0);
    return format;
}

}  // namespace

// Applies the window palette: dark window, silver text, dark fields and list-coloured buttons.
// Every control inherits it unless it sets its own.
void TForm1::CreateControls()
{
    setWindowTitle("Veskrecorder");
    setFixedSize(819, 530);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WindowBackground);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Silver);
    palette.setColor(QPalette::Base, FieldBackground);
    palette.setColor(QPalette::Button, ListBackground);
    setPalette(palette);
    setFont(TrebuchetFont(11));

    // CreateComponents must run first, because CreateDisplays hands deAudioControlSource to the
    // oscilloscope. Later-created siblings lie above earlier ones, so the transport row, which
    // includes the playback bar, comes after the displays and covers the oscilloscope's top edge.
    // ConnectMeters runs last, once both the meters and the control source exist.
    CreateComponents();
    CreateDisplays();
    CreateMeters();
    CreateMixerPanel();
    CreateConversionStrip();
    CreateTransport();
    ConnectMeters();
}

// Builds every transport picture from one table. Each entry gives the slot it sits in, the member
// it fills, its look, its hint, an optional click and whether it shows press feedback. The dimmed
// pictures have no click. Some entries share a handler: both pause-play and play run btnPlayClick,
// and the open picture runs the conversion strip's source selection.
void TForm1::CreateTransport()
{
    using enum TransportPicture;
    struct Entry {
        TransportPicture picture;
        PictureButton** field;
        QPixmap look;
        const char* hint;
        std::function<void()> click;
        bool pressFeedback;
    };
    // Bottom of each slot's stack first.
    const Entry entries[] = {
        {btnCodec, &this->btnCodec, pictures::Info(true), "info + help",
         [this] { btnCodecClick(); }, true},
        {btnLevels, &this->btnLevels, pictures::Levels(true), "levels",
         [this] { btnLevelsClick(); }, false},
        {btnLevelsDim, &this->btnLevelsDim, pictures::Levels(false), "use stop button", {}, false},
        {btnPause, &this->btnPause, pictures::Pause(true), "pause", [this] { btnPauseClick(); },
         false},
        {btnRecordDim, &this->btnRecordDim, pictures::Record(false), "use stop button", {}, false},
        {btnRecord, &this->btnRecord, pictures::Record(true), "record",
         [this] { btnPreRecordClick(); }, true},
        {btnHalt, &this->btnHalt, pictures::Halt(true), "stop", [this] { btnStopOldClick(); },
         true},
        {btnHaltDim, &this->btnHaltDim, pictures::Halt(false), "stopped", {}, false},
        {btnpausePlay, &this->btnpausePlay, pictures::PausePlay(), "pause",
         [this] { btnPlayClick(); }, false},
        {btnPlay, &this->btnPlay, pictures::Play(true), "play", [this] { btnPlayClick(); }, true},
        {btnPlayDim, &this->btnPlayDim, pictures::Play(false), "nothng to play", {}, false},
        {btnSave, &this->btnSave, pictures::Save(true), "save as", [this] { btnSaveClick(); },
         true},
        {btnSaveDim, &this->btnSaveDim, pictures::Save(false), "nothing to save", {}, false},
        {btnLoad, &this->btnLoad, pictures::Open(), "open", [this] { btnSelectSourceClick(); },
         false},
        {btnStop, &this->btnStop, pictures::StopConversion(), "stop conversion",
         [this] { btnStopClick(); }, false},
        {btnStart, &this->btnStart, pictures::Convert(true), "convert", [this] { btnStartClick(); },
         false},
        {btnConvertDim,
         &this->btnConvertDim,
         pictures::Convert(false),
         "nothing to convert",
         {},
         false},
    };
    // The table's order is the creation order, and so the stacking order inside each slot: a later
    // picture covers an earlier one in the same slot. Each picture sits at the top of the window,
    // at its slot's x position.
    for (const Entry& entry : entries) {
        auto* button = new PictureButton(this, entry.look, entry.hint);
        button->move(SlotOf(entry.picture), 0);
        // Only entries with a handler get a click, so the dimmed pictures do nothing when pressed.
        if (entry.click)
            button->SetOnClick(entry.click);
        button->SetPressFeedback(entry.pressFeedback);
        *entry.field = button;
        // transport_ keeps every picture with its identity in creation order, bottom of each stack
        // first, for the lookups by slot and by picture.
        transport_.emplace_back(entry.picture, button);
    }

    // The status line is read-only and never takes the keyboard focus, so key presses stay with
    // the rest of the window.
    edStatus = Field(this, {320, 5, 86, 20});
    edStatus->setReadOnly(true);
    edStatus->setFocusPolicy(Qt::NoFocus);
    // The playback bar counts in percent from 0 to 100. It shares its top line (y 30) with the
    // oscilloscope and lies over it because it is created later.
    apPlayback = new QProgressBar(this);
    apPlayback->setGeometry(13, 30, 679, 10);
    apPlayback->setRange(0, 100);
    apPlayback->setValue(0);
    apPlayback->setTextVisible(false);
    apPlayback->setStyleSheet("QProgressBar { background: #202020; border: none; }"
                              "QProgressBar::chunk { background: #00BBBB; }");

    Label10 = Caption(this, "last save", {385, 459, 58, 18});
    // Empty until a recording is named after the caption "last save".
    Label3A = Caption(this, "", {445, 459, 245, 18});
    Label12 = Caption(this, "device", {385, 501, 190, 18});
    Label13 = Caption(this, "driver", {580, 501, 110, 18});
    Label11 = Caption(this, "Pellorin", {6, 517, 60, 12});
    Label11->setFont(TrebuchetFont(9));
    QPalette grey = Label11->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    Label11->setPalette(grey);

    // Ticks once a second for the status line's elapsed time. It is not started here.
    tmStatusBar = new QTimer(this);
    tmStatusBar->setInterval(1000);
    connect(tmStatusBar, &QTimer::timeout, this, [this] { tmStatusBarTimer(); });
}

void TForm1::CreateMeters()
{
    // Both level meters share one range with a minimum below zero, so a zero peak still shows the
    // bar at its empty position. The overload bars are 64 pixels high at the meters' top and lie
    // over them, because they are created afterwards.
    PPMmeterL = Meter(this, {704, 40, 16, 391}, -3276, 32767, QColor(0x00, 0xBB, 0xBB));
    PPMmeterR = Meter(this, {742, 40, 16, 391}, -3276, 32767, QColor(0x00, 0xBB, 0x00));
    PPMmeterLpeak = Meter(this, {704, 40, 16, 64}, 0, 4767, QColor(0xFF, 0x00, 0x00));
    PPMmeterRpeak = Meter(this, {742, 40, 16, 64}, 0, 4767, QColor(0xFF, 0x00, 0x00));
    PPMmeterL->setFocusPolicy(Qt::StrongFocus);

    // The calibrator runs from 0 to 24 and starts at 18. Its inverted appearance puts the minimum
    // at the top.
    ppmSlider = Slider(this, Qt::Vertical, {692, 36, 12, 398}, "ppm calibrator", 0, 24, 18);
    ppmSlider->setInvertedAppearance(true);
    // The list shows "ppm calibrate" with no preset chosen, which is why the change handler can
    // receive -1 for typed text.
    CalibrationCombo =
        List(this, {712, 3, 79, 24}, "PPM calibration", "ppm calibrate",
             {"0 db/test", "-9 db DIN", "-10dbFS", "-18 dbFS", "-21 dbFS", "-24 dbFS"});
    btnCalibration = new PictureButton(this, pictures::ListArrow(), "PPM calibration");
    btnCalibration->move(784, 3);

    // Panel4 fills the gap between the two meters.
    Panel4 = new QWidget(this);
    Panel4->setGeometry(719, 40, 24, 394);
    // Stacked with DIN on top.
    scaleBBC =
        new PictureButton(Panel4, pictures::MeterScale(pictures::Scale::BBC), "DIN/BBC scale");
    scaleRTW =
        new PictureButton(Panel4, pictures::MeterScale(pictures::Scale::RTW), "DIN/BBC scale");
    scaleDIN =
        new PictureButton(Panel4, pictures::MeterScale(pictures::Scale::DIN), "DIN/BBC scale");
    // All three scale pictures lie in the same place, one pixel to the left, so only the topmost
    // one shows at a time.
    for (PictureButton* scale : {scaleBBC, scaleRTW, scaleDIN})
        scale->move(-1, 0);
}

// The destination-format caption and Label9 are created hidden, so the destination-format field
// and its chooser appear without a visible caption.
void TForm1::CreateConversionStrip()
{
    Label1 = Caption(this, "source file", {8, 459, 88, 18});
    edSource = Field(this, {98, 459, 252, 18});
    Label4 = Caption(this, "source format", {8, 480, 88, 18});
    edSourceFormat = Field(this, {98, 480, 252, 18});
    Label2 = Caption(this, "destination", {8, 501, 88, 18});
    edDest = Field(this, {98, 501, 252, 18});
    Label3 = Caption(this, "destination format", {385, 480, 98, 18});
    Label3->hide();
    edDestFormat = Field(this, {485, 480, 175, 18});
    btnSelectSource = new PictureButton(this, pictures::Ellipsis(), "select source");
    btnSelectSource->move(352, 458);
    btnSelectDest = new PictureButton(this, pictures::Ellipsis(), "select destination");
    btnSelectDest->move(352, 500);
    btnSelectDestFormat =
        new PictureButton(this, pictures::Ellipsis(), "select destination format");
    btnSelectDestFormat->move(662, 479);
    btnSelectSource->SetOnClick([this] { btnSelectSourceClick(); });
    btnSelectDest->SetOnClick([this] { btnSelectDestClick(); });
    btnSelectDestFormat->SetOnClick([this] { btnSelectDestFormatClick(); });
    Label9 = Caption(this, "", {600, 459, 40, 18});
    Label9->hide();
}

void TForm1::CreateDisplays()
{
    // The oscilloscope reads its samples from the control source made in CreateComponents, so it
    // depends on that call having run. It starts with 2048 points, the left channel only and an
    // opaque background in the fields' colour.
    deOscilloscope = new TdeOscilloscope(this);
    deOscilloscope->setGeometry(7, 30, 688, 411);
    deOscilloscope->SetAudioControlSource(deAudioControlSource);
    deOscilloscope->SetColor(FieldBackground);
    deOscilloscope->SetLayout(olLeftChannel);
    deOscilloscope->SetNumberOfPoints(2048);
    deOscilloscope->SetPenLeft(QPen(QColor(0x00, 0xBB, 0xBB)));
    deOscilloscope->SetPenRight(QPen(QColor(0x00, 0xBB, 0x00)));
    deOscilloscope->SetTransparent(false);
    Shape2 = Line(this, {7, 152, 695, 1}, Maroon);
    Shape3 = Line(this, {7, 323, 695, 1}, Maroon);
    // The overlays are created after the oscilloscope, so they lie above it.
    CreateOverlays();

    // The sweep runs from 10 to 2045 and starts at 1024. Label15 starts as ".30s", the caption
    // beside the sweep.
    sweepSlider = Slider(this, Qt::Horizontal, {26, 428, 655, 12}, "time sweep", 10, 2045, 1024);
    Label15 = Caption(this, ".30s", {631, 441, 50, 14}, Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = Label15->palette();
    grey.setColor(QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    Label15->setPalette(grey);
    // At x -6, half of the scope calibrator lies beyond the window's left edge.
    scopeYslider = Slider(this, Qt::Vertical, {-6, 40, 12, 390}, "scope calibrator", 0, 24, 18);
    Image1 = new PictureButton(this, pictures::OverlaySwitch(), "scope on/off");
    Image1->move(0, 30);
    Image2 = new PictureButton(this, pictures::OverlaySwitch(), "spectrum on/off");
    Image2->move(0, 430);

    DisplayCombo =
        List(this, {602, 3, 86, 24}, "display options", "channel display",
             {"left channel", "right channel", "overlay channel", "both channels", "top bottom"});
    btnDisplay = new PictureButton(this, pictures::ListArrow(), "display options");
    btnDisplay->move(683, 3);

    // The lambda runs at once and yields 6 rates times 4 kinds, 24 entries such as "48kHz 16bit
    // stereo". That count matches the 24 visible items, so the whole list shows without scrolling.
    // The prompt names the recording's starting format.
    AudioCombo = List(this, {410, 3, 181, 24}, "", "PCM: 48.000 kHz, 16bit, Stereo", [] {
        QStringList entries;
        for (const char* rate : {"12", "16", "24", "32", "44", "48"})
            for (const char* kind : {"8bit mono", "8bit stereo", "16bit mono", "16bit stereo"})
                entries << QString("%1kHz %2").arg(rate, kind);
        return entries;
    }());
    AudioCombo->setMaxVisibleItems(24);
    // Panel2 overlaps the right end of AudioCombo (410 + 181 = 591 is past 574) and, being created
    // later, covers it with the format chooser on a silver square.
    Panel2 = new QWidget(this);
    Panel2->setGeometry(574, 0, 30, 30);
    SetBackground(Panel2, Silver);
    btnSelectFormat = new PictureButton(Panel2, pictures::FormatChooser(), "audio quality");
}

void TForm1::CreateMixerPanel()
{
    // Both mixer sliders span the full 16-bit range from 0 to 65535. They start at 0, before any
    // value is read back from the mixer.
    slMicLevel = Slider(this, Qt::Vertical, {757, 30, 31, 400}, "microphone level", 0, 65535, 0);
    slVolume = Slider(this, Qt::Vertical, {787, 30, 31, 400}, "playback volume", 0, 65535, 0);
    for (QSlider* slider : {slMicLevel, slVolume})
        SetBackground(slider, ListBackground);

    struct Switch {
        PictureButton** box;
        PictureButton** checked;
        QPoint place;
    };
    // Each switch is a pair of pictures in the same place. The checked picture starts hidden, so
    // every switch first shows as unchecked.
    for (const Switch& s : {Switch{&radiobox1, &radiobox1checked, {764, 433}},
                            Switch{&radiobox2, &radiobox2checked, {804, 433}},
                            Switch{&radiobox3, &radiobox3checked, {804, 453}},
                            Switch{&radiobox4, &radiobox4checked, {804, 473}}}) {
        *s.box = new PictureButton(this, pictures::SwitchBox(false), "");
        (*s.box)->move(s.place);
        *s.checked = new PictureButton(this, pictures::SwitchBox(true), "");
        (*s.checked)->move(s.place);
        (*s.checked)->hide();
    }
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    Label14 = Caption(this, "mic select", {700, 433, 62, 13}, right);
    Label16 = Caption(this, "mute", {778, 433, 26, 13}, right);
    Label16->setFont(TrebuchetFont(10));
    Label17 = Caption(this, "dc offset", {730, 453, 72, 13}, right);
    Label18 = Caption(this, "compression", {720, 473, 82, 13}, right);

    // The three mixer lists are created hidden.
    ComboBox3 = new QComboBox(this);
    ComboBox3->setGeometry(425, 180, 145, 24);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(425, 130, 145, 24);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setGeometry(425, 155, 145, 24);
    for (QComboBox* list : {ComboBox3, ComboBox1, ComboBox2})
        list->hide();
    // The mixer access and the display connections are set up last, once every control of the
    // panel and the displays exists.
    CreateMixerAccess();
    ConnectDisplays();
}

void TForm1::CreateComponents()
{
    const TdeWaveFormat stereo48k = Pcm(48000, 2, 16);

    // The input opens only when a start step opens it, since auto-open is off. Its 16 buffers of
    // 48000 bytes hold a quarter second each at the 192000 bytes per second of stereo48k. The
    // after-close hook sends a close to InputClosed, which stops the capture so that its file is
    // complete.
    deAudioIn = new TdeAudioIn(this);
    deAudioIn->SetAutoOpen(false);
    deAudioIn->SetBufferCount(16);
    deAudioIn->SetBufferSize(48000);
    deAudioIn->SetFormat(stereo48k);
    deAudioIn->SetAfterClose([this](QObject*) { InputClosed(); });

    // The recording path runs from the input through this convertor to
    // RecordConvertAudioConverted. Its formats start equal, so blocks pass through with that
    // format.
    RecordConvert = new TdeAudioConvertor(this);
    RecordConvert->SetAudioSource(deAudioIn);
    RecordConvert->SetFormatIn(stereo48k);
    RecordConvert->SetFormatOut(stereo48k);
    RecordConvert->SetRequestRealTime(false);
    RecordConvert->SetOnAudioConverted(
        [this](QObject* sender, const void* data, std::int32_t size, bool& abort) {
            RecordConvertAudioConverted(sender, data, size, abort);
        });

    // Playback: PlayConvert feeds deAudioOut. The byte count of each converted block goes to
    // playProgress_, from which the progress bar follows what has been played.
    PlayConvert = new TdeAudioConvertor(this);
    PlayConvert->SetFormatIn(stereo48k);
    PlayConvert->SetFormatOut(stereo48k);
    PlayConvert->SetRequestRealTime(false);
    // Counts what goes to the output, so that the progress bar can follow what it has played.
    PlayConvert->SetOnAudioConverted(
        [this](QObject*, const void*, std::int32_t size, bool&) { playProgress_.Produced(size); });

    // Auto-open is off here too. The after-close hook sends the output's close to OutputClosed,
    // which stops playback.
    deAudioOut = new TdeAudioOut(this);
    deAudioOut->SetAudioSource(PlayConvert);
    deAudioOut->SetAutoOpen(false);
    deAudioOut->SetBufferCount(16);
    deAudioOut->SetFormat(Pcm(48000, 1, 16));
    deAudioOut->SetOnAudioPlayed([this](QObject* sender, const void* data, std::int32_t size) {
        deAudioOutAudioPlayed(sender, data, size);
    });
    deAudioOut->SetAfterClose([this](QObject*) { OutputClosed(); });

    deAudioControlSource = new TdeAudioControlSource(this);

    // The file conversion's convertor has no source set here. Its block handler and its
    // end-of-stream handler are the conversion strip's.
    deAudioConvertor1 = new TdeAudioConvertor(this);
    deAudioConvertor1->SetFormatIn(stereo48k);
    deAudioConvertor1->SetFormatOut(stereo48k);
    deAudioConvertor1->SetRequestRealTime(false);
    deAudioConvertor1->SetOnAudioConverted(
        [this](QObject* sender, const void* data, std::int32_t size, bool& abort) {
            deAudioConvertor1AudioConverted(sender, data, size, abort);
        });
    deAudioConvertor1->SetOnAudioStreamConverted(
        [this](QObject* sender) { deAudioConvertor1AudioStreamConverted(sender); });
}
