#include "recorder/MainForm.h"

#include "deaudio/TdeAudioDevice.h"
#include "deaudio/deReadRate.h"
#include "platform/system/Application.h"
#include "platform/system/Exception.h"
#include "platform/system/FileCopy.h"
#include "platform/system/Installation.h"
#include "platform/system/ProgramStart.h"
#include "recorder/BufferSizes.h"
#include "recorder/RecorderStatus.h"
#include "recorder/RecordingFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <exception>
#include <utility>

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

TForm1::Services TForm1::Services::System(const QString& programFolder)
{
    Services services;
    services.now = [] { return QDateTime::currentDateTime(); };
    services.programFolder =
        programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    services.installed =
        platform::IsInstalled(services.programFolder, QGuiApplication::desktopFileName());
    services.startProgram = [folder = services.programFolder](const QString& program) {
        // A program that is ending (a signal came while start-up showed a message) starts none.
        if (!platform::Application::TerminationRequested())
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
    // An open list closes while the window is whole: the watch of its popup reaches into it.
    for (QComboBox* list : {CalibrationCombo, DisplayCombo})
        list->hidePopup();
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
    ShowStopped();
}

void TForm1::ShowStopped()
{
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
    fileBeforeCapture_ = FFileName;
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
            StartLevelsFile();
        } else {
            FFileStream = recording::CreateFile(folder, baseName);
            FFileName = FFileStream->FileName();
            StartWriter();
        }
        deAudioControlSource->SetAudioSource(deAudioIn);
        deAudioIn->Open();
        FMode = rmCapturing;
    } catch (...) {
        // A recording that never started leaves no empty file behind to be offered for playing.
        StopRecordingQuietly(EmptyRecording::Remove);
        UpdateButtons();
        throw;
    }
    UpdateButtons();
    FStartTime = now;
    tmStatusBar->start();
    UpdateStatus();
}

void TForm1::StartWriter()
{
    FRecordWriter = std::make_unique<TdeRIFFAudioWriter>(*FFileStream);
    FRecordWriter->SetFormat(RecordConvert->FormatOut());
}

void TForm1::StartLevelsFile()
{
    try {
        FFileStream =
            std::make_unique<platform::FileStream>(FFileName, platform::FileStream::Mode::Create);
        StartWriter();
    } catch (const std::exception& error) {
        LevelsFileLost(error);
    }
}

void TForm1::LevelsFileLost(const std::exception& error)
{
    FRecordWriter.reset();
    FFileStream.reset();
    if (std::exchange(levelsFileReported_, true))
        return;
    // Reported from the event loop: a start or a device report is under way here, and a message
    // box would run the loop inside it.
    const std::string message =
        std::string(error.what()) + "\n" + recording::MonitoringWithoutFileNote().toStdString();
    QMetaObject::invokeMethod(
        this, [message] { platform::Application::ReportException(platform::Exception(message)); },
        Qt::QueuedConnection);
}

void TForm1::RecordConvertAudioConverted(QObject*, const void* data, std::int32_t size, bool&)
{
    if (!FRecordWriter)
        return;
    // Monitoring starts its file afresh, as every monitoring run does, before it would hold more
    // than ten minutes; a recording goes on in its one file.
    if (LevelsOnly == 1 && FRecordWriter->BytesWritten() > 0
        && FRecordWriter->BytesWritten() + size
               > recording::LevelsFileLimit(RecordConvert->FormatOut().AvgBytesPerSec())) {
        FRecordWriter.reset();
        FFileStream.reset();
        StartLevelsFile();
        if (!FRecordWriter)
            return;
    }
    try {
        FRecordWriter->WriteAudio(data, size);
    } catch (const std::exception& error) {
        if (LevelsOnly == 1)
            LevelsFileLost(error);
        else
            EndRecordingAfterWriteError(error);
    }
}

void TForm1::EndRecordingAfterWriteError(const std::exception& error)
{
    // The writer has taken the failed block back, so freeing it leaves the file complete up to
    // the block before; the recording ends there, as the stop picture ends it, instead of failing
    // again with every block, and the window offers the file.
    const QString recording = FFileName;
    FRecordWriter.reset();
    tmStatusBar->stop();
    StopRecordingQuietly(EmptyRecording::Remove);
    if (FFileName != recording)
        throw platform::Exception(error.what());  // nothing had been recorded
    ShowStopped();
    throw platform::Exception(std::string(error.what()) + "\n"
                              + recording::RecordingLeftNote(FFileName).toStdString());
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

void TForm1::StopRecordingQuietly(EmptyRecording empty)
{
    StopSteps steps;
    StopRecordingSteps(steps, empty);
}

void TForm1::StopRecordingSteps(StopSteps& steps, EmptyRecording empty)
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
    // Only a recording's file is created here (monitoring's is rewritten, never new).
    const bool removeFile = empty == EmptyRecording::Remove && LevelsOnly == 0 && FFileStream
                            && FFileStream->Size() == 0;
    FFileStream.reset();
    if (removeFile && QFile::remove(FFileName))
        FFileName = fileBeforeCapture_;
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
                playProgress_.Restart();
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
    playProgress_.ChunkHandedOn(FPlayData->Position());
}

void TForm1::deAudioOutAudioPlayed(QObject*, const void*, std::int32_t size)
{
    if (!FPlayData)
        return;
    // The bar follows the sound, not the blocks queued ahead of it.
    apPlayback->setValue(static_cast<int>(playProgress_.Played(size)));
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
    // A recording is copied complete: save as first ends it, as the stop picture does.
    if (FMode == rmCapturing && LevelsOnly == 0)
        btnStopOldClick();
    const QString title = "save " + QFileInfo(FFileName).fileName() + " as a new file";
    const std::optional<QString> chosen = services_.saveDialog(this, title, FFileName);
    if (!chosen)
        return;
    if (recording::IsLevelsFile(*chosen))
        throw platform::Exception(recording::LevelsFileRefusal(*chosen).toStdString());
    if (platform::CopyFileReplacing(FFileName, *chosen)) {
        Label3A->setText(*chosen);
        SetStatus("saved", status::Grey);
        FFileName = *chosen;
    } else {
        Label3A->setText("Error renaming file!");
    }
}
