#pragma once

#include "deaudio/TdeAudioControlSource.h"
#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioOut.h"
#include "deaudio/TdeOscilloscope.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "mixer/TAudioMixer.h"
#include "platform/system/FileStream.h"
#include "platform/widgets/PictureButton.h"
#include "recorder/AudioStageSwitch.h"
#include "recorder/AudioToReal.h"
#include "recorder/ConversionDialogs.h"
#include "recorder/ConversionFiles.h"
#include "recorder/OverlayCapture.h"
#include "recorder/PlaybackProgress.h"
#include "recorder/RecorderMode.h"
#include "recorder/ScopeOverlay.h"
#include "recorder/TransportButtons.h"
#include "recorder/WaterfallOverlay.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The window of Veskrecorder: the transport row, the status line, the meters, the oscilloscope,
// the conversion strip, the recording format and the mixer panel, and the three audio paths it
// runs: capture into a WAV file (a recording, or level monitoring into "levels.wav"), playback
// of the current file, and save as.
//
// Monitoring starts when the window is created. Every start of a path is preceded by a stop, so
// capture and playback never run at the same time; a file being recorded is complete (its RIFF
// sizes written) once the capture has stopped, which also happens when the input device goes
// away, when writing fails and when the window is destroyed.
//
// Everything runs on the user-interface thread: the handlers, the status timer and the devices'
// buffer reports. Handlers raise the library's errors after cleaning up; they end in the
// application's error report.
class TForm1 : public QWidget {
public:
    // What the window takes from its surroundings; tests replace them.
    struct Services {
        // The time of day, for recording names and the status line's elapsed time.
        std::function<QDateTime()> now;
        // Starts a companion program ("veskSRec", "Veskcodecs") by name; failures are ignored.
        std::function<void(const QString& program)> startProgram;
        // Asks for the name to save a copy under, with the dialog's title and the current file;
        // none when the user cancels.
        std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                             const QString& current)>
            saveDialog;
        // The program's own folder: recordings go there when it can be written, unless the
        // program is installed.
        QString programFolder;
        // Whether the program runs from an installation, where it writes nothing.
        bool installed = false;

        // The real ones: the clock, the save dialog, the program's folder (the executable's unless
        // given), from which the companions start, and whether it is an installation (by the
        // desktop entry the application names).
        static Services System(const QString& programFolder = {});
    };

    explicit TForm1(Services services = Services::System(), QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up: labels, status, the mixer, level monitoring, meter limits, the spectrum program.
    void FormCreate();
    // Asks a running conversion to end; the close goes ahead.
    void FormCloseQuery();

    void UpdateButtons();
    void UpdateStatus();
    void btnStopOldClick();
    void btnPauseClick();
    void btnLevelsClick();
    void btnPreRecordClick();
    void btnCodecClick();
    void tmStatusBarTimer();

    // The capture start, for recording and monitoring alike.
    void btnRecordClick();
    void RecordConvertAudioConverted(QObject* sender, const void* data, std::int32_t size,
                                     bool& abort);
    void StopRecording();
    void btnPlayClick();
    void FeedNextBuffer();
    void deAudioOutAudioPlayed(QObject* sender, const void* data, std::int32_t size);
    void StopPlayback();
    void btnSaveClick();

    // Meters, calibration and the recording format (MainFormMeters.cpp).
    // Moves both meters and their overload bars to the control source's last peaks.
    void deAudioControlSourceDataChanged();
    void ppmSliderChange();
    // `itemIndex`: the chosen preset, or -1 for text typed into the list's field.
    void CalibrationComboChange(int itemIndex);
    void DisplayComboBoxExit();
    void btnCalibrationClick();
    void scaleDINClick();
    void scaleRTWClick();
    void scaleBBCClick();
    // Lets the user choose the recording format (a cancel keeps it) and shows it.
    void AudioComboBoxChange();
    // File conversion: the strip at the bottom with "open", "convert" and "stop conversion". The
    // conversion runs inside btnStartClick; its block handler lets pending events run, so every
    // handler may run meanwhile, and the stop and the close of the window end it after one more
    // block. A failure leaves the destination complete up to its last block and names it.
    void btnSelectSourceClick();
    void btnSelectDestClick();
    void btnSelectDestFormatClick();
    void btnStartClick();
    void btnStopClick();
    void deAudioConvertor1AudioConverted(QObject* sender, const void* data, std::int32_t size,
                                         bool& abort);
    void deAudioConvertor1AudioStreamConverted(QObject* sender);
    void SetConversionDialogs(ConversionDialogs dialogs);
    bool ConversionRunning() const { return FConversion != nullptr; }

    TRecorderMode Mode() const { return FMode; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    // The writer of the running capture, none otherwise.
    const TdeRIFFAudioWriter* RecordWriter() const { return FRecordWriter.get(); }
    // The data stream of the running playback, none otherwise.
    TdeSubStream* PlayData() const { return FPlayData.get(); }
    // The picture of a transport slot that lies on top.
    platform::widgets::PictureButton* TopPicture(int slot) const;
    platform::widgets::PictureButton* Picture(TransportPicture picture) const;

    // Program-wide state of the window.
    std::int32_t LevelsOnly = 0;     // 1 while the capture only monitors the levels
    std::int32_t BufferDivisor = 6;  // capture buffers and playback chunks: a second divided by it
    std::int32_t ResumeLevels = 0;   // monitoring restarts when the time sweep is released
    float MeterFactor = 0;           // the meters' gain
    std::int32_t MicrophoneIndex = 0;
    bool FConverting = false;  // a conversion may go on
    bool FUpdatingMixer = false;

    // Transport row.
    platform::widgets::PictureButton *btnCodec, *btnLevels, *btnLevelsDim, *btnPause, *btnRecordDim,
        *btnRecord, *btnHalt, *btnHaltDim, *btnpausePlay, *btnPlay, *btnPlayDim, *btnSave,
        *btnSaveDim, *btnLoad, *btnStop, *btnStart, *btnConvertDim;
    QLineEdit* edStatus;
    QProgressBar* apPlayback;
    QLabel *Label10, *Label3A, *Label11, *Label12, *Label13;
    QTimer* tmStatusBar;

    // Meters and calibration.
    QProgressBar *PPMmeterL, *PPMmeterR, *PPMmeterLpeak, *PPMmeterRpeak;
    QSlider* ppmSlider;
    QComboBox* CalibrationCombo;
    platform::widgets::PictureButton* btnCalibration;
    QWidget* Panel4;
    platform::widgets::PictureButton *scaleBBC, *scaleRTW, *scaleDIN;

    // Conversion strip.
    QLabel *Label1, *Label4, *Label2, *Label3, *Label9;
    QLineEdit *edSource, *edSourceFormat, *edDest, *edDestFormat;
    platform::widgets::PictureButton *btnSelectSource, *btnSelectDestFormat, *btnSelectDest;

    // Recording format.
    QComboBox* AudioCombo;
    QWidget* Panel2;
    platform::widgets::PictureButton* btnSelectFormat;

    // Displays.
    TdeOscilloscope* deOscilloscope;
    QWidget *Shape2, *Shape3;
    QComboBox* DisplayCombo;
    platform::widgets::PictureButton* btnDisplay;
    QSlider *sweepSlider, *scopeYslider;
    QLabel* Label15;
    platform::widgets::PictureButton *Image1, *Image2;

    // Mixer panel.
    QSlider *slMicLevel, *slVolume;
    platform::widgets::PictureButton *radiobox1, *radiobox1checked, *radiobox2, *radiobox2checked,
        *radiobox3, *radiobox3checked, *radiobox4, *radiobox4checked;
    QLabel *Label14, *Label16, *Label17, *Label18;
    QComboBox *ComboBox3, *ComboBox1, *ComboBox2;

    // The audio components.
    TdeAudioIn* deAudioIn;
    TdeAudioConvertor* RecordConvert;
    TdeAudioConvertor* PlayConvert;
    TdeAudioOut* deAudioOut;
    TdeAudioControlSource* deAudioControlSource;
    TdeAudioConvertor* deAudioConvertor1;

    // Displays (MainFormDisplays.cpp) and mixer panel (MainFormMixer.cpp).
    void DisplayComboBoxChange();
    void btnDisplayClick();
    void sweepSliderChange();
    void sweepSliderMouseUp();
    void scopeYsliderChange();
    void autoYClick();
    void autoXClick();
    // Start-up of the mixer panel: the mixer, destination and line lists, the microphone
    // search, and the sliders and switches read back from the mixer.
    void MixerPanelStartUp();
    void ComboBox3Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void slMicLevelChange();
    void slVolumeChange();
    void radiobox1checkedClick();
    void radiobox2checkedClick();
    void radiobox3checkedClick();
    void radiobox4checkedClick();
    void cbDCoffsetClick();
    void cbCompressionClick();
    // The overlays over the oscilloscope, each fed by its own capture of the default input.
    OverlayCapture* ALAudioIn1;
    AudioToReal* ALAudioToReal1;
    ScopeOverlay* SLScope2;
    OverlayCapture* ALDSAudioIn1;
    AudioToReal* ALAudioToReal2;
    WaterfallOverlay* SLWaterfall1;
    AudioStageSwitch *ALRemoveDC1, *ALAudioCompressor1;
    TAudioMixer* Mixer;

private:
    void CreateOverlays();
    void ConnectDisplays();
    void CreateMixerAccess();
    // Sets a slider and its switch from a mixer line without writing to the mixer.
    void ReadBackLine(std::int32_t destination, std::int32_t source, QSlider* slider,
                      platform::widgets::PictureButton* checked);
    QMetaObject::Connection comboBox1Changed_, comboBox2Changed_, slMicLevelChanged_;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateTransport();
    void CreateMeters();
    void CreateConversionStrip();
    void CreateDisplays();
    void CreateMixerPanel();
    void CreateComponents();
    void ConnectMeters();

    void SetStatus(const QString& text, const QColor& colour);
    // The stop picture's last steps: progress at 0, "last save" naming a recording, "stopped".
    void ShowStopped();
    void SetStatusText(const QString& text);
    void SetStatusColour(const QColor& colour);
    void EmptyConversionFields();
    // The capture's file. StartWriter puts a RIFF writer of the recording format on FFileStream.
    // StartLevelsFile creates "levels.wav" afresh with its writer; when it cannot, monitoring goes
    // on without a file (meters and scope need none), and LevelsFileLost reports that once.
    void StartWriter();
    void StartLevelsFile();
    void LevelsFileLost(const std::exception& error);
    // A block of a recording could not be written (a full disk): the recording ends with a
    // complete file, which the window offers, and the error names it.
    [[noreturn]] void EndRecordingAfterWriteError(const std::exception& error);
    // Closes a device as the window's own step, so that its close is not taken for a loss.
    void CloseInput();
    void CloseOutput();
    // After a device closed itself (it went away): stop that path so its file is complete.
    void InputClosed();
    void OutputClosed();
    // The stops' steps. The quiet stops drop the stop's own errors: after a failed start or
    // write, whose error is the one reported, and when the window goes.
    class StopSteps;
    // After a failure, a recording that holds nothing at all is removed rather than offered (it
    // would not play), and the window's file is again the one it had before the capture.
    enum class EmptyRecording { Keep, Remove };
    void StopRecordingSteps(StopSteps& steps, EmptyRecording empty = EmptyRecording::Keep);
    void StopRecordingQuietly(EmptyRecording empty = EmptyRecording::Keep);
    void StopPlaybackSteps(StopSteps& steps);
    void StopPlaybackQuietly();

    Services services_;
    TRecorderMode FMode = rmStopped;
    QString FFileName;
    QString fileBeforeCapture_;  // FFileName before the running capture's start
    QDateTime FStartTime;
    std::unique_ptr<platform::FileStream> FFileStream;
    std::unique_ptr<TdeRIFFAudioWriter> FRecordWriter;
    std::unique_ptr<TdeRIFFAudioReader> FPlayReader;
    std::unique_ptr<TdeSubStream> FPlayData;
    std::vector<std::uint8_t> playChunk_;  // reused by FeedNextBuffer
    bool playDataEnded_ = false;           // the end of the data has been handed on
    PlaybackProgress playProgress_;
    bool levelsFileReported_ = false;  // the monitoring file's loss has been reported
    bool closingDevice_ = false;
    std::vector<std::pair<TransportPicture, platform::widgets::PictureButton*>> transport_;

    // File conversion.
    ConversionDialogs conversionDialogs_ = ConversionDialogs::System();
    bool FRawOutput = false;  // the destination takes the converted bytes without RIFF header
    std::unique_ptr<ConversionFiles> FConversion;  // the running conversion's files
};
