#include "recorder/MainForm.h"

#include "deaudio/TdeAudioDevice.h"
#include "deaudio/deReadRate.h"
#include "platform/system/Application.h"
#include "platform/system/FileCopy.h"
#include "platform/system/Installation.h"
#include "platform/system/ProgramStart.h"
#include "recorder/BufferSizes.h"
#include "recorder/RecorderStatus.h"
#include "recorder/RecordingFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>

using platform::widgets::PictureButton;

// Runs the steps of a stop one after the other, each whatever the ones before did, so that a
// failing step never keeps a file from being completed; the first failure is raised at the end.
class TForm1::StopSteps {
public:
    template <class Step>
    void Run(Step step)
    {
        try {
            step();
        } catch (...) {
            if (!failure_)
                failure_ = std::current_exception();
        }
    }
    void RaiseFailure()
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
};

TForm1::Services TForm1::Services::System()
{
    Services services;
    services.now = [] { return QDateTime::currentDateTime(); };
    services.programFolder = QCoreApplication::applicationDirPath();
    services.installed =
        platform::IsInstalled(services.programFolder, QGuiApplication::desktopFileName());
    services.startProgram = [folder = services.programFolder](const QString& program) {
        platform::StartProgram(folder, program);
    };
    services.saveDialog = [](QWidget* parent, const QString& title,
                             const QString& current) -> std::optional<QString> {
        QFileDialog dialog(parent, title, QFileInfo(current).absolutePath(), "wave files (*.wav)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("wav");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    };
    return services;
}

TForm1::TForm1(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      services_(std::move(services))
{
    CreateControls();
    FormCreate();
}

TForm1::~TForm1()
{
    // A recording is complete only once its capture has stopped: also when the window goes.
    tmStatusBar->stop();
    if (FMode == rmCapturing)
        StopRecordingQuietly();
    else if (FMode == rmPlaying)
        StopPlaybackQuietly();
}

void TForm1::FormCreate()
{
    BufferDivisor = 6;
    Label15->setText(".30s");
    FMode = rmStopped;
    FFileName = recording::LevelsFileName;
    UpdateButtons();
    UpdateStatus();

    // The labels end up describing the last input device.
    for (int i = 0; i < AudioInDeviceCount(); ++i) {
        const TdeAudioInDevice& device = AudioInDevice(i);
        Label12->setText(device.Name());
        Label13->setText(
            QString("driver %1.%2").arg(device.VersionMajor()).arg(device.VersionMinor()));
    }

    MixerPanelStartUp();

    // A failed monitoring start is reported; the meters and the spectrum program still start.
    try {
        btnLevelsClick();
    } catch (const std::exception& error) {
        platform::Application::ReportException(error);
    }

    PPMmeterL->setMinimum(-5040);
    PPMmeterR->setMaximum(PPMmeterL->maximum());
    PPMmeterR->setMinimum(PPMmeterL->minimum());
    MeterFactor = 1.56f;
    ppmSlider->setValue(18);

    services_.startProgram("veskSRec");
}

void TForm1::FormCloseQuery()
{
    FConverting = false;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    event->accept();
}

PictureButton* TForm1::Picture(TransportPicture picture) const
{
    const auto it = std::find_if(transport_.begin(), transport_.end(),
                                 [picture](const auto& entry) { return entry.first == picture; });
    return it->second;
}

PictureButton* TForm1::TopPicture(int slot) const
{
    // Siblings are listed bottom first: raise() moves a widget to the end.
    PictureButton* top = nullptr;
    for (QObject* child : children())
        for (const auto& [picture, button] : transport_)
            if (child == button && SlotOf(picture) == slot)
                top = button;
    return top;
}

void TForm1::UpdateButtons()
{
    const TransportSituation situation{FMode, LevelsOnly == 1, QFileInfo::exists(FFileName),
                                       FFileName == recording::LevelsFileName};
    for (const TransportPicture picture : PicturesToRaise(situation))
        Picture(picture)->raise();
}

void TForm1::SetStatusColour(const QColor& colour)
{
    QPalette palette = edStatus->palette();
    palette.setColor(QPalette::Text, colour);
    edStatus->setPalette(palette);
}

void TForm1::SetStatusText(const QString& text)
{
    edStatus->setText(text);
    // The start of a text too long for the field shows, as in a field that has no focus.
    edStatus->setCursorPosition(0);
}

void TForm1::SetStatus(const QString& text, const QColor& colour)
{
    SetStatusText(text);
    SetStatusColour(colour);
}

void TForm1::UpdateStatus()
{
    status::Situation situation;
    situation.mode = FMode;
    situation.elapsedMilliseconds = FStartTime.isValid() ? FStartTime.msecsTo(services_.now()) : 0;
    situation.inputActive = deAudioIn->Active();
    if (FPlayData) {
        situation.playPosition = FPlayData->Position();
        situation.playSize = FPlayData->Size();
    }
    situation.outputPaused = deAudioOut->Paused();
    const status::Line line = status::For(situation);
    SetStatusColour(line.colour);
    // While monitoring, "monitoring levels" stays; only its colour follows the mode.
    if (LevelsOnly == 0)
        SetStatusText(line.text);
}

void TForm1::tmStatusBarTimer()
{
    UpdateStatus();
}

void TForm1::btnStopOldClick()
{
    tmStatusBar->stop();
    if (FMode == rmCapturing)
        StopRecording();
    else if (FMode == rmPlaying)
        StopPlayback();
    apPlayback->setValue(0);
    if (LevelsOnly == 0)
        Label3A->setText(FFileName);
    SetStatus("stopped", status::Grey);
}

void TForm1::btnPauseClick()
{
    // Closing the device keeps converter, writer and file open; reopening continues the file.
    if (FMode != rmCapturing)
        return;
    if (deAudioIn->Active())
        CloseInput();
    else
        deAudioIn->Open();
    UpdateButtons();
}

void TForm1::EmptyConversionFields()
{
    for (QLineEdit* field : {edSource, edSourceFormat, edDest, edDestFormat})
        field->clear();
    Label3->hide();
}

void TForm1::btnLevelsClick()
{
    LevelsOnly = 1;
    EmptyConversionFields();
    SetStatus("monitoring levels", status::Yellow);
    btnRecordClick();
}

void TForm1::btnPreRecordClick()
{
    LevelsOnly = 0;
    EmptyConversionFields();
    SetStatus("recording", status::Red);
    if (FMode == rmCapturing || FMode == rmPlaying)
        btnStopOldClick();
    btnRecordClick();
}

void TForm1::btnCodecClick()
{
    services_.startProgram("Veskcodecs");
}

void TForm1::btnRecordClick()
{
    deAudioIn->Format().AssignSuggestedPCM(RecordConvert->FormatOut());
    deAudioIn->SetBufferSize(
        CaptureBufferSize(deAudioIn->Format().AvgBytesPerSec(), BufferDivisor));
    const QDateTime now = services_.now();
    const QString folder = LevelsOnly == 1
                               ? QString()
                               : recording::Folder(services_.programFolder, services_.installed);
    const QString baseName = recording::BaseName(now.time());
    FFileName =
        LevelsOnly == 1 ? recording::LevelsFileName : QDir(folder).filePath(baseName + ".wav");
    try {
        RecordConvert->SetFormatIn(deAudioIn->Format());
        RecordConvert->Open();
        if (LevelsOnly == 1) {
            FFileStream = std::make_unique<platform::FileStream>(
                FFileName, platform::FileStream::Mode::Create);
        } else {
            FFileStream = recording::CreateFile(folder, baseName);
            FFileName = FFileStream->FileName();
        }
        FRecordWriter = std::make_unique<TdeRIFFAudioWriter>(*FFileStream);
        FRecordWriter->SetFormat(RecordConvert->FormatOut());
        deAudioControlSource->SetAudioSource(deAudioIn);
        deAudioIn->Open();
        FMode = rmCapturing;
    } catch (...) {
        StopRecordingQuietly();
        UpdateButtons();
        throw;
    }
    UpdateButtons();
    FStartTime = now;
    tmStatusBar->start();
    UpdateStatus();
}

void TForm1::RecordConvertAudioConverted(QObject*, const void* data, std::int32_t size, bool&)
{
    if (!FRecordWriter)
        return;
    try {
        FRecordWriter->WriteAudio(data, size);
    } catch (...) {
        // The file stays complete up to the last block written; the recording ends there
        // instead of failing again with every block.
        FRecordWriter.reset();
        StopRecordingQuietly();
        throw;
    }
}

void TForm1::CloseInput()
{
    const QScopedValueRollback closing(closingDevice_, true);
    deAudioIn->Close();
}

void TForm1::CloseOutput()
{
    const QScopedValueRollback closing(closingDevice_, true);
    deAudioOut->Close();
}

void TForm1::InputClosed()
{
    if (!closingDevice_ && FMode == rmCapturing)
        StopRecording();
}

void TForm1::OutputClosed()
{
    if (!closingDevice_ && FMode == rmPlaying)
        StopPlayback();
}

void TForm1::StopRecording()
{
    StopSteps steps;
    StopRecordingSteps(steps);
    steps.RaiseFailure();
}

void TForm1::StopRecordingQuietly()
{
    StopSteps steps;
    StopRecordingSteps(steps);
}

void TForm1::StopRecordingSteps(StopSteps& steps)
{
    // What the codecs still hold (an encoder's last frame and delay) belongs to the recording.
    steps.Run([this] {
        if (RecordConvert->Active() && FRecordWriter)
            RecordConvert->ConvertEnd();
    });
    steps.Run([this] { RecordConvert->SetActive(false); });
    steps.Run([this] { CloseInput(); });
    // Freeing the writer writes the final sizes.
    FRecordWriter.reset();
    FFileStream.reset();
    FMode = rmStopped;
    UpdateButtons();
    UpdateStatus();
}

void TForm1::btnPlayClick()
{
    if (deAudioOut->Active()) {
        deAudioOut->SetPaused(!deAudioOut->Paused());
    } else {
        SetStatus("playing", status::Green);
        deAudioControlSource->SetAudioSource(deAudioOut);
        try {
            FFileStream = std::make_unique<platform::FileStream>(
                FFileName, platform::FileStream::Mode::OpenRead);
            try {
                FPlayReader = std::make_unique<TdeRIFFAudioReader>(*FFileStream);
                deAudioOut->Format().AssignSuggestedPCM(FPlayReader->GetFormat());
                PlayConvert->SetFormatIn(FPlayReader->GetFormat());
                PlayConvert->SetFormatOut(deAudioOut->Format());
                PlayConvert->Open();
                FPlayData.reset(FPlayReader->CreateSubStream(0));
                playDataEnded_ = false;
                deAudioOut->Open();
                apPlayback->setMaximum(static_cast<int>(FPlayData->Size()));
                apPlayback->setValue(0);
                // One block more than the output holds back, so that sound starts.
                for (int i = 0; i <= deAudioOut->BufferCount(); ++i)
                    FeedNextBuffer();
                FMode = rmPlaying;
                // A file without audio gives the device nothing to play and no end to report.
                if (playDataEnded_ && deAudioOut->QueuedBuffers() == 0)
                    StopPlayback();
            } catch (...) {
                StopPlaybackQuietly();
                throw;
            }
        } catch (...) {
            UpdateButtons();
            throw;
        }
        UpdateButtons();
    }
    FStartTime = services_.now();
    tmStatusBar->start();
    UpdateStatus();
}

void TForm1::FeedNextBuffer()
{
    const std::int64_t remaining = FPlayData->Size() - FPlayData->Position();
    const std::int32_t chunk =
        PlaybackChunk(static_cast<std::uint32_t>(ReadBytesPerSecond(PlayConvert->FormatIn())),
                      BufferDivisor, remaining);
    playChunk_.resize(static_cast<std::size_t>(chunk));
    const std::int64_t read = chunk > 0 ? FPlayData->Read(playChunk_.data(), chunk) : 0;
    // A file cut short meanwhile: the missing part plays as silence, never as stale bytes.
    std::fill(playChunk_.begin() + std::max<std::int64_t>(read, 0), playChunk_.end(), 0);
    PlayConvert->ConvertBuffer(playChunk_.data(), chunk);
    if (!playDataEnded_ && FPlayData->Position() >= FPlayData->Size()) {
        // The data has ended: the codecs' tail, and the blocks the output still holds back for
        // its reserve (all of a short file's), go to the device now.
        playDataEnded_ = true;
        PlayConvert->ConvertEnd();
        deAudioOut->SendHeldBlocks();
    }
}

void TForm1::deAudioOutAudioPlayed(QObject*, const void*, std::int32_t)
{
    if (!FPlayData)
        return;
    apPlayback->setValue(static_cast<int>(FPlayData->Position()));
    if (FPlayData->Position() < FPlayData->Size())
        FeedNextBuffer();
    else if (deAudioOut->QueuedBuffers() == 0)
        StopPlayback();
}

void TForm1::StopPlayback()
{
    StopSteps steps;
    StopPlaybackSteps(steps);
    steps.RaiseFailure();
}

void TForm1::StopPlaybackQuietly()
{
    StopSteps steps;
    StopPlaybackSteps(steps);
}

void TForm1::StopPlaybackSteps(StopSteps& steps)
{
    steps.Run([this] { CloseOutput(); });
    steps.Run([this] { PlayConvert->SetActive(false); });
    FPlayData.reset();
    FPlayReader.reset();
    FFileStream.reset();
    FMode = rmStopped;
    UpdateButtons();
    UpdateStatus();
    UpdateButtons();
    apPlayback->setValue(0);
}

void TForm1::btnSaveClick()
{
    const QString title = "save " + QFileInfo(FFileName).fileName() + " as a new file";
    const std::optional<QString> chosen = services_.saveDialog(this, title, FFileName);
    if (!chosen)
        return;
    if (platform::CopyFileReplacing(FFileName, *chosen)) {
        Label3A->setText(*chosen);
        SetStatus("saved", status::Grey);
        FFileName = *chosen;
    } else {
        Label3A->setText("Error renaming file!");
    }
}
