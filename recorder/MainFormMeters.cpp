// The recorder window's level meters, their calibration and scales, and the recording format.

#include "recorder/MainForm.h"
#include "recorder/MeterCalibration.h"
#include "recorder/EventWatch.h"

#include <QAbstractItemView>

#include <algorithm>

namespace {

constexpr int ListHeight = 24;
constexpr int OpenListHeight = 124;

// A meter holds its position within its range: a position beyond it is clamped, and so is the
// position when the range moves. (A progress bar would ignore a value out of range, and reset
// itself when its range moved past its value.)
void MoveMeter(QProgressBar& meter, int position)
{
    meter.setValue(std::clamp(position, meter.minimum(), meter.maximum()));
}

void SetMeterRange(QProgressBar& meter, int minimum, int maximum)
{
    const int position = meter.value();
    meter.setRange(minimum, maximum);
    MoveMeter(meter, position);
}

void SetListHeight(QComboBox& list, int height)
{
    list.resize(list.width(), height);
}

}  // namespace

void TForm1::ConnectMeters()
{
    deAudioControlSource->SetOnDataChanged([this](QObject*) { deAudioControlSourceDataChanged(); });
    connect(ppmSlider, &QSlider::valueChanged, this, [this] { ppmSliderChange(); });

    // A list's click is the choice of an entry; typing into its field is a change as well.
    connect(CalibrationCombo, &QComboBox::activated, this, [this](int index) {
        DisplayComboBoxExit();
        CalibrationComboChange(index);
    });
    connect(CalibrationCombo->lineEdit(), &QLineEdit::textEdited, this,
            [this] { CalibrationComboChange(-1); });
    connect(DisplayCombo, &QComboBox::activated, this, [this] { DisplayComboBoxExit(); });
    connect(AudioCombo, &QComboBox::activated, this, [this] {
        DisplayComboBoxExit();
        AudioComboBoxChange();
    });
    connect(AudioCombo->lineEdit(), &QLineEdit::textEdited, this,
            [this] { AudioComboBoxChange(); });
    btnSelectFormat->SetOnClick([this] { AudioComboBoxChange(); });
    btnCalibration->SetOnClick([this] { btnCalibrationClick(); });
    // Closed by Escape or a click elsewhere, the list leaves no tall empty field behind.
    OnPopupClosed(*CalibrationCombo, [this] { SetListHeight(*CalibrationCombo, ListHeight); });

    scaleDIN->SetOnClick([this] { scaleDINClick(); });
    scaleRTW->SetOnClick([this] { scaleRTWClick(); });
    scaleBBC->SetOnClick([this] { scaleBBCClick(); });

    PPMmeterL->setFocus();
}

void TForm1::deAudioControlSourceDataChanged()
{
    struct Channel {
        std::int16_t peak;
        QProgressBar* meter;
        QProgressBar* overload;
    };
    // The hidden right meter of a mono format still moves, and so does its overload bar.
    for (const Channel& channel :
         {Channel{deAudioControlSource->LeftPeak(), PPMmeterL, PPMmeterLpeak},
          Channel{deAudioControlSource->RightPeak(), PPMmeterR, PPMmeterRpeak}}) {
        const meters::Calibration calibration{channel.meter->minimum(), MeterFactor};
        MoveMeter(*channel.meter,
                  meters::Position(static_cast<std::uint16_t>(channel.peak), calibration));
        MoveMeter(*channel.overload, meters::Overload(channel.meter->value()));
    }
}

void TForm1::ppmSliderChange()
{
    const int value = ppmSlider->value();
    const meters::Calibration calibration = meters::ForSlider(value);
    MeterFactor = calibration.factor;
    for (QProgressBar* meter : {PPMmeterL, PPMmeterR})
        SetMeterRange(*meter, calibration.minimum, meters::MeterMaximum);
    CalibrationCombo->setEditText(meters::SliderText(value));
}

void TForm1::CalibrationComboChange(int itemIndex)
{
    SetMeterRange(*PPMmeterL, PPMmeterL->minimum(), meters::MeterMaximum);
    // Typed text names no preset: the calibration and the slider stay as they are.
    if (itemIndex < 0 || itemIndex >= meters::PresetCount)
        return;
    const meters::Preset& preset = meters::Presets()[static_cast<std::size_t>(itemIndex)];
    SetMeterRange(*PPMmeterL, preset.calibration.minimum, PPMmeterL->maximum());
    SetMeterRange(*PPMmeterR, PPMmeterL->minimum(), PPMmeterL->maximum());
    MeterFactor = preset.calibration.factor;
    // When the value changes, the slider's handler recalibrates from its tables.
    ppmSlider->setValue(preset.sliderValue);
}

void TForm1::DisplayComboBoxExit()
{
    PPMmeterL->setFocus();
    for (QComboBox* list : {CalibrationCombo, DisplayCombo, AudioCombo})
        SetListHeight(*list, ListHeight);
}

void TForm1::btnCalibrationClick()
{
    // The list lies below the field while the control is tall; here it is the list's popup.
    if (CalibrationCombo->height() == ListHeight) {
        SetListHeight(*CalibrationCombo, OpenListHeight);
        CalibrationCombo->showPopup();
    } else {
        SetListHeight(*CalibrationCombo, ListHeight);
        CalibrationCombo->hidePopup();
    }
}

void TForm1::scaleDINClick()
{
    scaleRTW->raise();
}

void TForm1::scaleRTWClick()
{
    scaleBBC->raise();
}

void TForm1::scaleBBCClick()
{
    scaleDIN->raise();
}

void TForm1::AudioComboBoxChange()
{
    TdeWaveFormat& format = RecordConvert->FormatOut();
    // A running capture keeps the format it started with; the choice counts from the next start.
    format.ChooseFormat("audio quality");
    AudioCombo->setEditText(QString::fromStdString(format.Description()));
    AudioCombo->lineEdit()->setCursorPosition(0);
    PPMmeterR->setVisible(format.Channels() != 1);
}
