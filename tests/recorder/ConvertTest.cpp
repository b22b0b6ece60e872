// The recorder window's file conversion, off screen, on real files read back by ffprobe: raw MP3
// output, the ".Mp3" question, WAV output, empty sources, stop and close during a conversion,
// refused sources and failures. The file dialogs and the question are answered by the test; the
// format chooser is driven as a user would.

#include "deaudio/TdeAudioDevice.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "platform/system/FileStream.h"
#include "recorder/ConversionRules.h"
#include "recorder/MainForm.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/recorder/ScriptedWindowTest.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/RiffBytes.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>

#include <sys/resource.h>

#include <cstring>

using testsupport::ReadFile;

namespace {

// Stereo 16-bit PCM at 44100 Hz takes 4 bytes per frame, so one second is 176400 bytes; Block
// below is two of those seconds.
const TdeWaveFormat Cd = testsupport::PcmFormat(1, 2, 44100, 16);
// What ConvertStream reads at a time from a CD-quality source: two seconds.
constexpr std::int64_t Block = 2 * 176400;

// Writes pcm as a CD-format RIFF file with the library's own writer; the untouched-source check
// later counts such a file as 44 header bytes plus its data.
void WriteWave(const QString& path, const QByteArray& pcm)
{
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    writer.SetFormat(Cd);
    writer.WriteAudio(pcm.constData(), pcm.size());
}

// The third argument counts frames: 5 seconds give 220500 stereo frames, which is 882000 bytes.
QByteArray CdPcm(int seconds)
{
    return testsupport::SinePcm16(44100, 2, std::int64_t(seconds) * 44100);
}

// The frames an independent decoder (ffmpeg) makes of a stereo file.
std::int64_t DecodedFrames(const QString& path)
{
    // ffmpeg decodes to raw 16-bit samples on standard output; the byte count divided by 4, two
    // channels of two bytes each, gives frames.
    return testsupport::RunTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-"}).size()
           / 4;
}

// The "fmt " chunk's body and the "data" chunk's size and body of a file this library wrote.
struct Riff {
    QByteArray fmt;
    quint32 riffSize = 0;
    quint32 dataSize = 0;
    QByteArray data;
};

// Assumes 'fmt ' is the first chunk and 'data' follows it directly; for a 16-byte fmt body the
// data header sits at 36 and the samples start at 44.
Riff ReadRiff(const QString& path)
{
    const QByteArray file = ReadFile(path);
    Riff riff;
    // A file under 12 bytes, or one that does not start with RIFF, returns all fields empty or
    // zero.
    if (file.size() < 12 || !file.startsWith("RIFF"))
        return riff;
    riff.riffSize = qFromLittleEndian<quint32>(file.constData() + 4);
    const quint32 fmtSize = qFromLittleEndian<quint32>(file.constData() + 16);
    riff.fmt = file.mid(20, fmtSize);
    const qsizetype data = 20 + fmtSize;
    EXPECT_EQ(file.mid(data, 4), "data");
    riff.dataSize = qFromLittleEndian<quint32>(file.constData() + data + 4);
    riff.data = file.mid(data + 8);
    // Both size fields are checked against the bytes actually present, so a header that was not
    // updated after the last write fails here.
    EXPECT_EQ(riff.riffSize, quint32(file.size() - 8)) << "the RIFF size is complete";
    EXPECT_EQ(riff.dataSize, quint32(riff.data.size())) << "the data size is complete";
    return riff;
}

// Answers the format chooser once it is shown with the given tag and format, or cancels it.
void AnswerFormatChooser(QString& title, const QString& tag = {}, const QString& format = {})
{
    // Posted with a zero timer so that it runs inside the modal loop the chooser starts; title is
    // captured by reference and must outlive that loop.
    QTimer::singleShot(0, [&title, tag, format] {
        auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* const box = dialog->findChild<QDialogButtonBox*>();
        // An empty tag means cancel, which leaves the output format as it was.
        if (tag.isEmpty()) {
            box->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        auto* const tags = dialog->findChild<QComboBox*>("formatTags");
        // Both choices are looked up by their displayed text; a text that is not listed gives
        // index -1, which clears the selection.
        tags->setCurrentIndex(tags->findText(tag));
        auto* const formats = dialog->findChild<QComboBox*>("formats");
        formats->setCurrentIndex(formats->findText(format));
        box->button(QDialogButtonBox::Ok)->click();
    });
}

class Conversion : public testsupport::ScriptedWindowTest {
protected:
    static QStringList& ReportedErrors() { return testsupport::ReportedErrors(); }

    // Replaces any earlier window: the old one is destroyed before the new one is built, so each
    // test case starts from a fresh form.
    TForm1& Open()
    {
        const TForm1::Services services = Services();
        form.reset();
        form = std::make_unique<TForm1>(services);
        ConversionDialogs dialogs;
        // Each hook counts its calls and returns the fixture's answer at the moment it is called,
        // so tests may set answers after Open; nullopt acts as a cancelled dialog.
        dialogs.selectSource = [this](QWidget*) {
            ++sourceDialogs;
            return sourceAnswer;
        };
        dialogs.selectDest = [this](QWidget*, const QString&) {
            ++destDialogs;
            return destAnswer;
        };
        // Every question is recorded in order, and the yes field decides the answer.
        dialogs.confirm = [this](QWidget*, const QString& question) {
            questions << question;
            return yes;
        };
        form->SetConversionDialogs(dialogs);
        form->show();
        return *form;
    }

    // Chooses a source and a destination in their dialogs, and sets the output format.
    TForm1& Prepare(const QString& source, const QString& destination, const TdeWaveFormat& output)
    {
        TForm1& window = Open();
        sourceAnswer = source;
        window.btnLoad->Click();
        destAnswer = destination;
        window.btnSelectDest->Click();
        // The output format is set on the convertor directly and its description copied into the
        // field, so the format chooser is never opened.
        window.deAudioConvertor1->SetFormatOut(output);
        window.edDestFormat->setText(QString::fromStdString(output.Description()));
        return window;
    }

    QString Status() const { return form->edStatus->text(); }
    QColor StatusColour() const { return form->edStatus->palette().color(QPalette::Text); }

    // Ends the conversion as soon as `blocks` blocks are written, the way a user's action would
    // arrive: from the events the window processes after that block.
    void WhenWritten(int blocks, std::function<void()> action)
    {
        // Below int's range the progress bar counts bytes, so blocks times Block is the value it
        // reaches once that many blocks are written.
        QObject::connect(form->apPlayback, &QProgressBar::valueChanged, form.get(),
                         [this, blocks, action, done = false](int value) mutable {
                             // done makes the action fire only once, although the bar keeps rising
                             // after the threshold.
                             if (done || value < blocks * Block)
                                 return;
                             done = true;
                             // Records what the window showed at the threshold, before the
                             // action's own events change it.
                             seenAtAction = {Status(), StatusColour(), form->TopPicture(280)};
                             // Queued rather than run inside the slot, so the action arrives the
                             // way a user's click would, after the window's current work.
                             QTimer::singleShot(0, form.get(), action);
                         });
    }

    std::optional<QString> sourceAnswer;
    std::optional<QString> destAnswer;
    bool yes = false;
    int sourceDialogs = 0;
    int destDialogs = 0;
    QStringList questions;
    // The status line and slot 280 when the action was taken.
    struct {
        QString status;
        QColor colour;
        // Only compared with the window's buttons, never dereferenced.
        platform::widgets::PictureButton* picture = nullptr;
    } seenAtAction;
};

TEST_F(Conversion, AnMp3DestinationInCapitalsTakesTheEncodersFramesAlone)
{
    const QString source = dir.File("source.wav");
    WriteWave(source, CdPcm(5));
    TForm1& form = Open();
    sourceAnswer = source;
    form.btnLoad->Click();
    // Loading a source stops monitoring, and slot 280 then offers convert.
    EXPECT_EQ(form.Mode(), rmStopped) << "monitoring has stopped";
    EXPECT_EQ(form.edSource->text(), source);
    EXPECT_EQ(form.edSourceFormat->text(), "PCM: 44.100 kHz, 16 Bit, Stereo");
    EXPECT_EQ(form.FileName(), source);
    EXPECT_EQ(form.TopPicture(280), form.btnStart);
    destAnswer = dir.File("song.MP3");
    form.btnSelectDest->Click();
    EXPECT_EQ(form.edDest->text(), *destAnswer);
    QString title;
    AnswerFormatChooser(title, "MPEG Layer-3", "128 kBit/s, 44.100 kHz, Stereo");
    form.btnSelectDestFormat->Click();
    EXPECT_EQ(title, "Select output format");
    EXPECT_EQ(form.edDestFormat->text(), "MPEG Layer-3: 128 kBit/s, 44.100 kHz, Stereo");
    EXPECT_TRUE(form.Label3->isVisible());

    form.btnStart->Click();
    // A raw MP3 destination with MPEG output raises no question.
    EXPECT_TRUE(questions.isEmpty());
    const QByteArray written = ReadFile(*destAnswer);
    ASSERT_GT(written.size(), 4);
    EXPECT_FALSE(written.startsWith("RIFF"));
    // With no RIFF header, the file starts with the first frame's 0xFF byte.
    EXPECT_EQ(std::uint8_t(written[0]), 0xFF) << "an MPEG frame's sync word comes first";
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(*destAnswer);
    EXPECT_EQ(probed.codecName, "mp3");
    EXPECT_EQ(probed.sampleRate, 44100);
    EXPECT_EQ(probed.channels, 2);
    // A raw stream cannot declare the encoder's delay (1105 samples), so the decoder plays it:
    // the source's length in MPEG frames of 1152 samples, or one frame more.
    const std::int64_t decoded = DecodedFrames(*destAnswer);
    EXPECT_EQ(decoded % 1152, 0);
    // Rounded up to whole MPEG frames: 220500 samples are 191.4 frames, so 192; a decode of 192 or
    // 193 frames passes.
    const std::int64_t sourceFrames = (5 * 44100 + 1151) / 1152;
    EXPECT_GE(decoded / 1152, sourceFrames);
    EXPECT_LE(decoded / 1152, sourceFrames + 1) << "within one frame";

    EXPECT_EQ(Status(), "stopped");
    EXPECT_EQ(StatusColour(), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(form.Label9->text(), "100%");
    EXPECT_EQ(form.apPlayback->value(), 0);
    // After the end the status reads stopped, but the mode stays converting until another action
    // changes it.
    EXPECT_EQ(form.Mode(), rmConverting) << "until something else starts";
    EXPECT_EQ(form.TopPicture(80), form.btnRecordDim);
    EXPECT_EQ(form.TopPicture(280), form.btnStop);
    EXPECT_FALSE(form.FConverting);
    EXPECT_FALSE(form.deAudioConvertor1->Active());
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

TEST_F(Conversion, RawOutputInAnotherFormatIsAskedAboutFirst)
{
    const QString source = dir.File("source.wav");
    const QByteArray pcm = CdPcm(3);
    WriteWave(source, pcm);
    // Each answer gets a fresh window: with No nothing is written and convert is offered again,
    // with Yes the bare PCM goes under the .mp3 name.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        questions.clear();
        yes = answer;
        TForm1& form = Prepare(source, dir.File("song.mp3"), Cd);
        form.btnStart->Click();
        EXPECT_EQ(questions, QStringList{conversion::Mp3Question});
        if (!answer) {
            EXPECT_FALSE(QFile::exists(dir.File("song.mp3")));
            EXPECT_EQ(form.Mode(), rmStopped);
            EXPECT_EQ(Status(), "stopped");
            EXPECT_EQ(form.TopPicture(280), form.btnStart) << "convert is offered again";
            EXPECT_FALSE(form.FConverting);
        } else {
            EXPECT_EQ(ReadFile(dir.File("song.mp3")), pcm) << "the PCM data without RIFF header";
            EXPECT_EQ(form.Mode(), rmConverting);
        }
    }
}

TEST_F(Conversion, AWaveDestinationHoldsTheChosenFormat)
{
    const QString source = dir.File("source.wav");
    WriteWave(source, CdPcm(7));
    const TdeWaveFormat ima = testsupport::CodecFormatFor(Cd, platform::codecs::tags::ImaAdpcm);
    const QString destination = dir.File("song.wav");
    TForm1& form = Prepare(source, destination, ima);
    form.btnStart->Click();

    const Riff riff = ReadRiff(destination);
    const int recordSize = TdeWaveFormat::RecordSize + ima.ExtraSize();
    // The fmt chunk must equal the format's record plus its extra bytes, byte for byte.
    EXPECT_EQ(riff.fmt, QByteArray(reinterpret_cast<const char*>(ima.WaveFormatEx()), recordSize));
    const testsupport::ProbedAudio probed = testsupport::ProbeAudio(destination);
    EXPECT_EQ(probed.codecName, "adpcm_ima_wav");
    EXPECT_EQ(probed.formatTag, 0x11);
    EXPECT_EQ(probed.channels, 2);
    EXPECT_EQ(probed.sampleRate, 44100);
    // The 16-bit value right after the record is read as samples per block; decoding can differ
    // from the source by up to one block, so frames are compared within that.
    const int samplesPerBlock =
        qFromLittleEndian<quint16>(ima.WaveFormatEx() + TdeWaveFormat::RecordSize);
    EXPECT_NEAR(DecodedFrames(destination), 7 * 44100, samplesPerBlock) << "within the last block";
    EXPECT_EQ(Status(), "stopped");
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(Conversion, ASourceWithoutAudioLeavesAnEmptyDestination)
{
    const QString source = dir.File("silent.wav");
    // A valid header with an empty data chunk: the source opens but holds no audio.
    testsupport::WriteFile(
        source,
        testsupport::RiffFile(testsupport::Chunk("fmt ", testsupport::PcmFmtBody(2, 44100, 16))
                              + testsupport::Chunk("data", {})));
    const QString destination = dir.File("empty.wav");
    // An older file at the destination is cut to zero bytes, with no header written.
    testsupport::WriteFile(destination, "an older file of that name");
    TForm1& form = Prepare(source, destination, Cd);
    form.btnStart->Click();
    EXPECT_TRUE(QFile::exists(destination));
    EXPECT_EQ(QFile(destination).size(), 0);
    EXPECT_EQ(Status(), "stopped");
    EXPECT_EQ(form.Label9->text(), "") << "no block was converted";
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

TEST_F(Conversion, StopAndCloseEndTheConversionAfterOneMoreBlock)
{
    const QString source = dir.File("source.wav");
    const QByteArray pcm = CdPcm(20);
    WriteWave(source, pcm);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop");
        const QString destination = dir.File(close ? "closed.wav" : "stopped.wav");
        TForm1& form = Prepare(source, destination, Cd);
        // The action fires once two blocks are on the bar, 4 of the 20 seconds; one more block
        // follows it, so three blocks, 6 seconds or 30%, reach the file.
        WhenWritten(2, [&form, close] {
            if (close)
                form.close();
            else
                form.TopPicture(280)->Click();
        });
        form.btnStart->Click();
        EXPECT_EQ(seenAtAction.status, "converting");
        EXPECT_EQ(seenAtAction.colour, QColor(0xFF, 0xFF, 0xFF));
        EXPECT_EQ(seenAtAction.picture, form.btnStop) << "the stop picture was on top";
        EXPECT_EQ(form.Label9->text(), "30%") << "6 of 20 seconds";
        EXPECT_EQ(StatusColour(), QColor(0xA0, 0xA0, 0xA0));
        const Riff riff = ReadRiff(destination);
        // The data must be the source's first three blocks exactly, with nothing partly written
        // after them.
        EXPECT_EQ(riff.data, pcm.left(3 * Block)) << "exactly one block after the action";
        EXPECT_EQ(Status(), "stopped");
        EXPECT_FALSE(form.FConverting);
        EXPECT_FALSE(form.ConversionRunning());
        EXPECT_EQ(form.isVisible(), !close);
        // 3 * Block bytes at 4 bytes per frame is 264600 frames.
        EXPECT_EQ(testsupport::ProbeAudio(destination).samples, 3 * Block / 4);
    }
}

TEST_F(Conversion, AConvertClickDuringAConversionIsIgnored)
{
    // A recording made and stopped during a conversion brings the convert picture back.
    const QString source = dir.File("source.wav");
    const QByteArray pcm = CdPcm(10);
    WriteWave(source, pcm);
    const QString destination = dir.File("once.wav");
    TForm1& form = Prepare(source, destination, Cd);
    // The second convert click arrives mid-conversion and must neither restart nor repeat it, so
    // the data is the whole source, once.
    WhenWritten(1, [&form] { form.btnStart->Click(); });
    form.btnStart->Click();
    EXPECT_EQ(ReadRiff(destination).data, pcm) << "converted once, to its end";
    EXPECT_EQ(form.Label9->text(), "100%");
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
}

TEST_F(Conversion, AChosenFileThatIsNoWaveFileLeavesTheFieldsAsTheyWere)
{
    const QString source = dir.File("source.wav");
    WriteWave(source, CdPcm(1));
    TForm1& form = Open();
    sourceAnswer = source;
    form.btnLoad->Click();
    const QString notes = dir.File("notes.wav");
    testsupport::WriteFile(notes, "these are notes, not audio");
    // A file that is no wave, a cancelled dialog and a missing file must each leave the earlier
    // source, its format, the file name and the convert picture as they were.
    const std::pair<std::optional<QString>, std::string> answers[] = {
        {notes, "Invalid file format."},
        {std::nullopt, "(no error)"},
        {dir.File("missing.wav"), "Cannot open file " + dir.File("missing.wav").toStdString()},
    };
    for (const auto& [answer, error] : answers) {
        sourceAnswer = answer;
        EXPECT_EQ(testsupport::ErrorOf([&] { form.btnSelectSource->Click(); }), error);
        EXPECT_EQ(form.edSource->text(), source);
        EXPECT_EQ(form.edSourceFormat->text(), "PCM: 44.100 kHz, 16 Bit, Stereo");
        EXPECT_EQ(form.FileName(), source);
        EXPECT_EQ(form.TopPicture(280), form.btnStart);
    }
}

TEST_F(Conversion, AFileThatCannotBeConvertedCostsNoDestination)
{
    const QString source = dir.File("source.wav");
    WriteWave(source, CdPcm(1));
    const QString notes = dir.File("notes.wav");
    testsupport::WriteFile(notes, "these are notes, not audio");
    const QString kept = dir.File("kept.wav");
    struct Case {
        QString source;
        QString destination;
        std::string error;
    };
    // A source that is no wave, the source as its own destination, and a missing source: each must
    // leave kept and the source unchanged.
    const Case cases[] = {
        {notes, kept, "Invalid file format."},
        {source, source,
         "Cannot create file " + source.toStdString() + ": it is the file being converted."},
        {dir.File("missing.wav"), kept,
         "Cannot open file " + dir.File("missing.wav").toStdString()},
    };
    TForm1& form = Prepare(source, kept, Cd);
    for (const Case& c : cases) {
        // kept is rewritten before each case, so each comparison covers that case alone.
        testsupport::WriteFile(kept, "a file the user keeps");
        const QByteArray keptBefore = ReadFile(kept);
        // The fields are edited directly, without the dialogs, and start takes its paths from
        // them.
        form.edSource->setText(c.source);
        form.edDest->setText(c.destination);
        EXPECT_EQ(testsupport::ErrorOf([&] { form.btnStart->Click(); }), c.error);
        EXPECT_EQ(ReadFile(kept), keptBefore);
        // The one-second source is 44 header bytes plus 176400 data bytes.
        EXPECT_EQ(ReadFile(source).size(), 44 + 176400) << "the source is untouched";
        EXPECT_EQ(Status(), "stopped");
        EXPECT_FALSE(form.deAudioConvertor1->Active());
        EXPECT_FALSE(form.ConversionRunning());
    }
}

// A full disk, as the process sees it: writes past a size limit fail (the application object
// keeps the limit's signal from killing the process).
class FileSizeLimit {
public:
    // Lowers only the soft limit, keeps the hard one, and puts the whole previous pair back on
    // destruction.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

TEST_F(Conversion, AFailedConversionLeavesACompleteFileAndNamesIt)
{
    const QString source = dir.File("source.wav");
    const QByteArray pcm = CdPcm(20);
    WriteWave(source, pcm);
    for (const char* name : {"full.wav", "full.mp3"}) {
        SCOPED_TRACE(name);
        // The .mp3 name gives raw output; yes answers the format question that CD output then
        // raises.
        const bool raw = QString(name).endsWith(".mp3");
        yes = true;
        const QString destination = dir.File(name);
        TForm1& form = Prepare(source, destination, Cd);
        std::string error;
        {
            // The limit of 44 header bytes plus two and a half blocks lets two whole blocks
            // through and makes the third fail mid-write; leaving the scope restores the limit
            // before the checks read any file.
            const FileSizeLimit limit(44 + 2 * Block + Block / 2);
            error = testsupport::ErrorOf([&] { form.btnStart->Click(); });
        }
        EXPECT_EQ(error, "Error writing audio file.\n"
                             + conversion::DestinationLeftNote(destination).toStdString());
        if (raw) {
            // The raw file holds the two whole blocks only; no part of the failed block stays in
            // it.
            EXPECT_EQ(ReadFile(destination), pcm.left(2 * Block)) << "whole blocks only";
        } else {
            EXPECT_EQ(ReadRiff(destination).data, pcm.left(2 * Block));
            EXPECT_EQ(testsupport::ProbeAudio(destination).samples, 2 * Block / 4);
        }
        EXPECT_EQ(Status(), "stopped");
        // As after a normal end, the mode stays converting.
        EXPECT_EQ(form.Mode(), rmConverting);
        EXPECT_FALSE(form.deAudioConvertor1->Active());
        EXPECT_FALSE(form.ConversionRunning());
    }
}

TEST_F(Conversion, ADialogCancelledBeforeTheStartCreatesNoDestination)
{
    const QString source = dir.File("source.wav");
    WriteWave(source, CdPcm(1));
    TForm1& form = Open();
    sourceAnswer = source;
    form.btnLoad->Click();
    // The destination dialog is cancelled, and so is the format chooser: the conversion goes on
    // with the last output format and fails on the missing name.
    QString title;
    // Posted before the click: start first opens the destination dialog, answered with the unset
    // answer, a cancel, and then the format chooser, which this cancels.
    AnswerFormatChooser(title);
    // The error text ends with the empty destination path.
    EXPECT_EQ(testsupport::ErrorOf([&] { form.btnStart->Click(); }), "Cannot create file ");
    EXPECT_EQ(destDialogs, 1);
    EXPECT_EQ(title, "Select output format");
    EXPECT_EQ(form.edDest->text(), "");
    EXPECT_EQ(form.edDestFormat->text(), "");
    // The listing is exact, so any file the failed start created would show up in it.
    EXPECT_EQ(QDir(dir.File("")).entryList(QDir::Files), (QStringList{"levels.wav", "source.wav"}));
}

// The real dialogs, driven off screen: their titles, filters and modes, a choice and a cancel.
TEST(ConversionDialogs, AskWithTheirTitlesAndFilters)
{
    const testsupport::TestDir dir;
    const QString existing = dir.File("take.wav");
    testsupport::WriteFile(existing, "RIFF");
    // The real dialogs, each run modally and answered by a timer posted just before it opens.
    const ConversionDialogs dialogs = ConversionDialogs::System();
    struct Case {
        std::function<std::optional<QString>()> ask;
        QString title;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QString chosen;  // a new name: an existing one would be confirmed first
    };
    const Case cases[] = {
        {[&] { return dialogs.selectSource(nullptr); }, "Select source file",
         QFileDialog::AcceptOpen, QFileDialog::ExistingFile, existing},
        {[&] { return dialogs.selectDest(nullptr, existing); }, "Select destination file",
         QFileDialog::AcceptSave, QFileDialog::AnyFile, dir.File("new.wav")},
    };
    for (const Case& c : cases) {
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(c.title.toStdString() + (accept ? " chosen" : " cancelled"));
            QFileDialog* seen = nullptr;
            QStringList filters;
            QString suffix;
            QTimer::singleShot(0, [&] {
                seen = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(seen, nullptr);
                EXPECT_EQ(seen->windowTitle(), c.title);
                EXPECT_EQ(seen->acceptMode(), c.acceptMode);
                EXPECT_EQ(seen->fileMode(), c.fileMode);
                // Overwrite confirmation stays on for both file dialogs.
                EXPECT_FALSE(seen->testOption(QFileDialog::DontConfirmOverwrite));
                filters = seen->nameFilters();
                suffix = seen->defaultSuffix();
                if (!accept) {
                    seen->reject();
                    return;
                }
                seen->selectFile(c.chosen);
                static_cast<QDialog*>(seen)->accept();
            });
            const std::optional<QString> answer = c.ask();
            EXPECT_NE(seen, nullptr);
            // Both dialogs offer the same single filter and append wav to a name given without a
            // suffix.
            EXPECT_EQ(filters, QStringList{"RIFF files (*.wav)"});
            EXPECT_EQ(suffix, "wav");
            // A cancel must come back as nullopt, not as an empty string.
            EXPECT_EQ(answer, accept ? std::optional<QString>(c.chosen) : std::nullopt);
        }
    }

    // The question box offers exactly Yes and No, and only Yes returns true.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        QString text;
        QTimer::singleShot(0, [&] {
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            box->button(button)->click();
        });
        EXPECT_EQ(dialogs.confirm(nullptr, conversion::Mp3Question), button == QMessageBox::Yes);
        EXPECT_EQ(text, conversion::Mp3Question);
    }
}

}  // namespace
