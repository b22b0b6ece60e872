#pragma once

#include "platform/capture/CaptureDevice.h"
#include "platform/capture/WaveFileStream.h"
#include "platform/widgets/PictureButton.h"
#include "spectrum/BandChart.h"
#include "spectrum/BandLevels.h"
#include "spectrum/SpectrumAnalysis.h"
#include "spectrum/TdspSoundCaptureStream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The window of the spectrum analyser: the spectra of the two input channels as octave-band bars,
// monitoring from the moment it opens, recording the captured audio to a WAV file on request.
// The mode lives in the hidden check box cbVisualizationOnly (checked: monitor only); the hidden
// push buttons carry the transport state and their handlers are run from code.
// Everything runs on the user-interface thread: the handlers, the capture notifications and the
// display timer.
class TMainForm : public QWidget {
public:
    // Asks for the recording file's name, proposing one; none when the user cancels.
    using SaveDialog = std::function<std::optional<QString>(QWidget* parent, const QString& name)>;

    // Opens monitoring on the first driver of the capture system. Errors on the way (no device,
    // no format) are reported and leave the window stopped.
    explicit TMainForm(platform::capture::CaptureSystem& captureSystem, QWidget* parent = nullptr);
    ~TMainForm() override;

    void FormCreate();
    void FormClose();
    void CloseButtonClick();
    void StartButtonClick();
    void StopButtonClick();
    void btnLevelsClick();
    void BrowseButtonClick();
    void CaptureFilled(platform::capture::CaptureStream& sender);
    void WindowBoxClick();
    void WindowBox2Click();
    void btnWindowBoxClick();
    void btnWindowBox2Click();
    void DriverBoxChange();
    void FormatBoxClick();
    void FormatBoxChange();
    void btnDriverBoxClick();
    void btnFormatBoxClick();
    // The capture format index stored with the chosen FormatBox entry; -1 without one.
    int SelectedFormatIndex() const;
    void Timer1Timer();

    SpectrumAnalysis& Analysis() { return analysis_; }
    BandLevels& Levels() { return levels_; }
    TdspSoundCaptureStream* Capture() { return FCapture.get(); }
    // The recording file, while one is being written.
    platform::capture::WaveFileStream* WaveFile() { return FWaveFile.get(); }
    std::int32_t SampleRate() const { return FSampleRate; }

    // The form's controls.
    platform::widgets::PictureButton *btnLevels, *btnLevelsDim, *btnRecord, *btnRecordDim, *btnStop,
        *btnStopDim;
    QLabel* SizeLabel;
    QLineEdit* FileNameEdit;
    BandChart *Chart1, *Chart2;
    QWidget *Shape1, *Shape2;
    QWidget* Panel1;
    QComboBox *WindowBox, *WindowBox2, *DriverBox, *FormatBox;
    QWidget *AdvPanel1, *AdvPanel2, *AdvPanel3, *AdvPanel4;
    platform::widgets::PictureButton *btnWindowBox, *btnWindowBox2, *btnDriverBox, *btnFormatBox;
    QLabel* Label1;
    QPushButton *StartButton, *StopButton, *CloseButton;
    QCheckBox* cbVisualizationOnly;
    QToolButton* BrowseButton;
    QTimer* Timer1;
    SaveDialog saveDialog;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    // Sets the analyser of one channel to the window that its box names.
    void ChooseWindow(TdspFFT& analyser, const QComboBox& box);

    platform::capture::CaptureSystem& captureSystem_;
    std::unique_ptr<TdspSoundCaptureStream> FCapture;
    std::unique_ptr<platform::capture::WaveFileStream> FWaveFile;
    std::int32_t FSampleRate = 0;
    SpectrumAnalysis analysis_;
    BandLevels levels_;
    // Set by the record picture for the start that follows: only that start creates a file.
    bool recordRequested_ = false;
};
