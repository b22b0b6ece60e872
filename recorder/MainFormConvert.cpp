// The recorder window's file conversion: choosing the source, the destination and the output
// format, and converting inside the "convert" click while the window goes on answering.

#include "recorder/MainForm.h"

#include "platform/system/Exception.h"
#include "recorder/ConversionRules.h"
#include "recorder/RecorderStatus.h"

#include <QCoreApplication>

#include <exception>

void TForm1::SetConversionDialogs(ConversionDialogs dialogs)
{
    conversionDialogs_ = std::move(dialogs);
}

void TForm1::btnSelectSourceClick()
{
    LevelsOnly = 0;
    btnStopOldClick();
    const std::optional<QString> chosen = conversionDialogs_.selectSource(this);
    if (!chosen)
        return;
    UpdateButtons();
    Label3A->clear();
    apPlayback->setValue(0);
    try {
        // Only the header is read; the file is closed again at once.
        platform::FileStream probeStream(*chosen, platform::FileStream::Mode::OpenRead);
        TdeRIFFAudioReader probeReader(probeStream);
        edSourceFormat->setText(QString::fromStdString(probeReader.GetFormat().Description()));
        edSource->setText(*chosen);
        FFileName = *chosen;
    } catch (...) {
        UpdateButtons();
        throw;
    }
    UpdateButtons();
}

void TForm1::btnSelectDestClick()
{
    const std::optional<QString> chosen = conversionDialogs_.selectDest(this, edDest->text());
    if (!chosen)
        return;
    edDest->setText(*chosen);
    UpdateButtons();
}

void TForm1::btnSelectDestFormatClick()
{
    if (deAudioConvertor1->FormatOut().ChooseFormat("Select output format")) {
        edDestFormat->setText(QString::fromStdString(deAudioConvertor1->FormatOut().Description()));
        // A description longer than the field shows its start: the codec's name.
        edDestFormat->setCursorPosition(0);
    }
    Label3->show();
}

void TForm1::btnStartClick()
{
    // The strip stays usable during a conversion: a recording made and stopped meanwhile can
    // bring the convert picture back, but the running conversion owns the files.
    if (FConversion)
        return;
    if (edSource->text().isEmpty())
        btnSelectSourceClick();
    if (edDest->text().isEmpty())
        btnSelectDestClick();
    if (edDestFormat->text().isEmpty())
        btnSelectDestFormatClick();
    Label3->show();
    btnStop->raise();
    FRawOutput = conversion::IsRawDestination(edDest->text());
    if (conversion::AsksMp3Question(FRawOutput, deAudioConvertor1->FormatOut().FormatTag())
        && !conversionDialogs_.confirm(this, conversion::Mp3Question)) {
        UpdateButtons();
        return;
    }

    FConverting = true;
    FMode = rmConverting;
    UpdateButtons();
    std::exception_ptr failure;
    QString destinationLeft;
    try {
        // The destination is created last, once the source has been read and the conversion is
        // known to be possible: a file that cannot be converted costs no existing destination.
        FConversion = std::make_unique<ConversionFiles>(edSource->text());
        deAudioConvertor1->SetFormatIn(FConversion->SourceFormat());
        deAudioConvertor1->Open();
        FConversion->CreateDestination(edDest->text(), deAudioConvertor1->FormatOut(), FRawOutput);
        const conversion::ProgressScale progress(FConversion->Data().Size());
        apPlayback->setMaximum(progress.Maximum());
        apPlayback->setValue(0);
        deAudioConvertor1->ConvertStream(FConversion->Data());
    } catch (...) {
        failure = std::current_exception();
        if (FConversion && FConversion->HasDestination())
            destinationLeft = FConversion->DestinationName();
    }

    FConverting = false;
    UpdateButtons();
    SetStatus("stopped", status::Grey);
    apPlayback->setValue(0);
    // Freeing the writer completes the destination's RIFF sizes.
    FConversion.reset();
    if (deAudioConvertor1->Active())
        deAudioConvertor1->Close();
    if (!failure)
        return;
    if (destinationLeft.isEmpty())
        std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        throw platform::Exception(std::string(error.what()) + "\n"
                                  + conversion::DestinationLeftNote(destinationLeft).toStdString());
    }
}

void TForm1::deAudioConvertor1AudioConverted(QObject*, const void* data, std::int32_t size,
                                             bool& abort)
{
    if (!FConversion)
        return;
    FConversion->Write(data, size);
    TdeSubStream& source = FConversion->Data();
    const std::int64_t position = source.Position();
    const std::int64_t length = source.Size();
    apPlayback->setValue(conversion::ProgressScale(length).Units(position));
    Label9->setText(QString::number(conversion::Percent(position, length)) + "%");
    // Set again, the status line would repaint after every block.
    if (edStatus->text() != "converting"
        || edStatus->palette().color(QPalette::Text) != status::White)
        SetStatus("converting", status::White);
    abort = !FConverting;
    // The changed controls repaint, and the stop picture, closing the window, the timer and the
    // devices are answered here.
    QCoreApplication::processEvents();
}

void TForm1::deAudioConvertor1AudioStreamConverted(QObject*)
{
    UpdateButtons();
    SetStatus("completed", status::Grey);
}

void TForm1::btnStopClick()
{
    if (FConverting) {
        btnStart->raise();
        FConverting = false;
    } else {
        btnStop->raise();
        FConverting = true;
    }
    UpdateButtons();
}
