// The recorder window's displays: the oscilloscope's channel choice and time sweep, and the
// scope and waterfall overlays with their captures.

#include "recorder/MainForm.h"
#include "recorder/EventWatch.h"
#include "recorder/SweepTable.h"

namespace {

// Capture buffers of the overlays: the scope shows one buffer of 2560 frames at a time; the
// waterfall's buffers of 2048 frames give it a spectrum each (23 a second at 48 kHz).
constexpr std::uint32_t ScopeCaptureBytes = 10240;
constexpr std::uint32_t WaterfallCaptureBytes = 8192;
// The channel list's height, closed and open.
constexpr int ListHeight = 24;
constexpr int OpenListHeight = 108;

}  // namespace

void TForm1::CreateOverlays()
{
    // The captures go first: the window's children are destroyed in the order they were made, so
    // no capture outlives the displays it feeds.
    ALAudioIn1 = new OverlayCapture(this, ScopeCaptureBytes);
    ALDSAudioIn1 = new OverlayCapture(this, WaterfallCaptureBytes);

    ALAudioToReal1 = new AudioToReal(this);
    ALAudioToReal1->SetAudioSource(ALAudioIn1);
    SLScope2 = new ScopeOverlay(this);
    SLScope2->setGeometry(7, 40, 688, 390);
    SLScope2->hide();
    for (int pin = 0; pin < AudioToReal::PinCount; ++pin)
        ALAudioToReal1->ConnectPin(pin, [this, pin](std::span<const float> samples) {
            SLScope2->SetChannelData(pin, samples);
        });

    ALAudioToReal2 = new AudioToReal(this);
    ALAudioToReal2->SetAudioSource(ALDSAudioIn1);
    SLWaterfall1 = new WaterfallOverlay(this);
    SLWaterfall1->setGeometry(7, 40, 688, 390);
    SLWaterfall1->SetSampleRate(ALDSAudioIn1->Format().SamplesPerSec());
    SLWaterfall1->hide();
    ALAudioToReal2->ConnectPin(
        0, [this](std::span<const float> samples) { SLWaterfall1->AddSamples(samples); });
}

void TForm1::ConnectDisplays()
{
    connect(DisplayCombo, &QComboBox::activated, this, [this] { DisplayComboBoxChange(); });
    connect(DisplayCombo->lineEdit(), &QLineEdit::textEdited, this,
            [this] { DisplayComboBoxChange(); });
    btnDisplay->SetOnClick([this] { btnDisplayClick(); });
    // Closed by Escape or a click elsewhere, the list leaves no tall empty field behind.
    OnPopupClosed(*DisplayCombo,
                  [this] { DisplayCombo->resize(DisplayCombo->width(), ListHeight); });
    connect(sweepSlider, &QSlider::valueChanged, this, [this] { sweepSliderChange(); });
    // A mouse button released over the slider, however the press moved it (a drag of the handle,
    // a click into the groove).
    OnEvent(*sweepSlider, QEvent::MouseButtonRelease, [this] { sweepSliderMouseUp(); });
    connect(scopeYslider, &QSlider::valueChanged, this, [this] { scopeYsliderChange(); });
    Image1->SetOnClick([this] { autoYClick(); });
    Image2->SetOnClick([this] { autoXClick(); });
}

void TForm1::DisplayComboBoxChange()
{
    Shape2->show();
    Shape3->show();
    // The item whose text the field holds, typed or chosen; other text changes nothing further.
    switch (DisplayCombo->findText(DisplayCombo->currentText(),
                                   Qt::MatchExactly | Qt::MatchCaseSensitive)) {
    case 0: deOscilloscope->SetLayout(olLeftChannel); break;
    case 1: deOscilloscope->SetLayout(olRightChannel); break;
    case 2: deOscilloscope->SetLayout(olOverlay); break;
    case 3: deOscilloscope->SetLayout(olLeftRight); break;
    case 4:
        deOscilloscope->SetLayout(olTopBottom);
        Shape2->hide();
        Shape3->hide();
        break;
    default: break;
    }
}

void TForm1::btnDisplayClick()
{
    // The list shows below the field while it is tall.
    const bool expand = DisplayCombo->height() == ListHeight;
    DisplayCombo->resize(DisplayCombo->width(), expand ? OpenListHeight : ListHeight);
    if (expand)
        DisplayCombo->showPopup();
    else
        DisplayCombo->hidePopup();
}

void TForm1::sweepSliderChange()
{
    if (edStatus->text() == "monitoring levels")
        ResumeLevels = 1;
    btnStopOldClick();
    BufferDivisor = 8;
    sweepSlider->setRange(10, 2045);
    const int value = sweepSlider->value();
    if (value > 10)
        deOscilloscope->SetNumberOfPoints(value);
    const Sweep sweep = SweepFor(value);
    BufferDivisor = sweep.divisor;
    Label15->setText(sweep.text);
}

void TForm1::sweepSliderMouseUp()
{
    const bool resume = ResumeLevels == 1;
    ResumeLevels = 0;
    if (resume)
        btnLevelsClick();
}

void TForm1::scopeYsliderChange() {}

void TForm1::autoYClick()
{
    SLWaterfall1->hide();
    ALDSAudioIn1->SetEnabled(false);
    ALAudioIn1->SetEnabled(true);
    SLScope2->setVisible(SLScope2->isHidden());
}

void TForm1::autoXClick()
{
    SLScope2->hide();
    ALAudioIn1->SetEnabled(false);
    ALDSAudioIn1->SetEnabled(true);
    SLWaterfall1->setVisible(SLWaterfall1->isHidden());
}
