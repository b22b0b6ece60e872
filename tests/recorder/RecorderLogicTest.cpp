// The recorder's own rules, apart from its window: which transport pictures show, the status
// texts, the block sizes and the recording files.

#include "platform/system/Exception.h"
#include "recorder/BufferSizes.h"
#include "recorder/PlaybackProgress.h"
#include "recorder/RecorderStatus.h"
#include "recorder/RecordingFiles.h"
#include "recorder/TransportButtons.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <optional>
#include <string>

using enum TransportPicture;

namespace {

// The transport row as stacks of pictures per slot, top last.
class Stacks {
public:
    Stacks()
    {
        for (const TransportPicture picture : InitialStacking())
            slots_[SlotOf(picture)].push_back(picture);
    }
    void Raise(TransportPicture picture)
    {
        auto& stack = slots_[SlotOf(picture)];
        std::erase(stack, picture);
        stack.push_back(picture);
    }
    void Apply(const TransportSituation& situation)
    {
        for (const TransportPicture picture : PicturesToRaise(situation))
            Raise(picture);
    }
    TransportPicture Top(int slot) const { return slots_.at(slot).back(); }

private:
    std::map<int, std::vector<TransportPicture>> slots_;
};

// One row of the table: the picture each slot shows afterwards, none where it keeps its own.
struct ButtonsRow {
    std::string name;
    TransportSituation situation;
    std::optional<TransportPicture> slot40, slot80, slot120, slot160, slot200, slot280;
};

constexpr auto Kept = std::nullopt;

class UpdateButtonsTable : public testing::TestWithParam<ButtonsRow> {};

}  // namespace

TEST(TransportButtons, BeforeTheFirstUpdateTheLastPictureOfEachSlotShows)
{
    const Stacks stacks;
    EXPECT_EQ(stacks.Top(0), btnCodec);
    EXPECT_EQ(stacks.Top(40), btnLevelsDim);
    EXPECT_EQ(stacks.Top(80), btnRecord);
    EXPECT_EQ(stacks.Top(120), btnHaltDim);
    EXPECT_EQ(stacks.Top(160), btnPlayDim);
    EXPECT_EQ(stacks.Top(200), btnSaveDim);
    EXPECT_EQ(stacks.Top(240), btnLoad);
    EXPECT_EQ(stacks.Top(280), btnConvertDim);
}

// Every row from two different earlier states: a slot the row does not touch keeps what it
// showed, whatever that was; every other slot shows the row's picture.
TEST_P(UpdateButtonsTable, ShowsThePicturesOfTheRow)
{
    const ButtonsRow& row = GetParam();
    std::vector<TransportPicture> before[] = {
        {btnLevels, btnPause, btnHalt, btnPlay, btnSave, btnStart},
        {btnLevelsDim, btnRecord, btnHaltDim, btnPlayDim, btnSaveDim, btnStop},
    };
    for (const auto& earlier : before) {
        Stacks stacks;
        for (const TransportPicture picture : earlier)
            stacks.Raise(picture);
        stacks.Apply(row.situation);
        const std::pair<int, std::optional<TransportPicture>> expected[] = {
            {40, row.slot40},   {80, row.slot80},   {120, row.slot120},
            {160, row.slot160}, {200, row.slot200}, {280, row.slot280},
        };
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const auto& [slot, picture] = expected[i];
            EXPECT_EQ(stacks.Top(slot), picture ? *picture : earlier[i]) << "slot " << slot;
        }
        EXPECT_EQ(stacks.Top(0), btnCodec);
        EXPECT_EQ(stacks.Top(240), btnLoad);
    }
}

namespace {

TransportSituation Situation(TRecorderMode mode, bool playable, bool levelsOnly = false)
{
    return {mode, levelsOnly, playable, false};
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateButtonsTable,
    testing::Values(ButtonsRow{"StoppedPlayable", Situation(rmStopped, true), btnLevels, btnRecord,
                               btnHaltDim, btnPlay, btnSave, btnStart},
                    ButtonsRow{"StoppedNotPlayable", Situation(rmStopped, false), btnLevels,
                               btnRecord, btnHaltDim, Kept, btnSaveDim, btnConvertDim},
                    ButtonsRow{"Recording", Situation(rmCapturing, true), btnLevelsDim, btnPause,
                               btnHalt, btnPlayDim, Kept, btnConvertDim},
                    ButtonsRow{"Monitoring",
                               {rmCapturing, true, true, true},
                               btnLevelsDim,
                               btnRecordDim,
                               btnHalt,
                               btnPlayDim,
                               btnSaveDim,
                               btnConvertDim},
                    ButtonsRow{"PlayingPlayable", Situation(rmPlaying, true), btnLevelsDim,
                               btnRecordDim, btnHalt, btnpausePlay, btnSave, btnConvertDim},
                    ButtonsRow{"PlayingNotPlayable", Situation(rmPlaying, false), Kept,
                               btnRecordDim, btnHalt, Kept, btnSaveDim, btnConvertDim},
                    ButtonsRow{"ConvertingPlayable", Situation(rmConverting, true), Kept,
                               btnRecordDim, btnHaltDim, Kept, Kept, btnStop},
                    ButtonsRow{"ConvertingNotPlayable", Situation(rmConverting, false), Kept,
                               btnRecordDim, btnHaltDim, Kept, Kept, btnConvertDim},
                    // The monitoring file exists but is never playable, and never converted.
                    ButtonsRow{"StoppedOnTheLevelsFile",
                               {rmStopped, false, true, true},
                               btnLevels,
                               btnRecord,
                               btnHaltDim,
                               Kept,
                               btnSaveDim,
                               btnConvertDim}),
    [](const testing::TestParamInfo<ButtonsRow>& info) { return info.param.name; });

TEST(RecorderStatus, TextsAndColoursOfEachMode)
{
    using status::For;
    using status::Situation;
    EXPECT_EQ(For(Situation{rmStopped}).text, "stopped");
    EXPECT_EQ(For(Situation{rmStopped}).colour, status::Grey);
    const Situation recording{rmCapturing, 5400, true};
    EXPECT_EQ(For(recording).text, "recording 00:05");
    EXPECT_EQ(For(recording).colour, QColor(0xDD, 0x00, 0x00));
    EXPECT_EQ(For(Situation{rmCapturing, 5400, false}).text, "paused");
    const Situation playing{rmPlaying, 0, false, 499800, 2116800, false};
    EXPECT_EQ(For(playing).text, "playing 3.12s");
    EXPECT_EQ(For(playing).colour, QColor(0x00, 0xDD, 0x00));
    EXPECT_EQ(For(Situation{rmPlaying, 0, false, 0, 10, true}).text, "paused");
    EXPECT_EQ(For(Situation{rmConverting}).text, "");
    EXPECT_EQ(For(Situation{rmConverting}).colour, status::Grey);
}

TEST(RecorderStatus, ElapsedTimeDropsWholeHours)
{
    EXPECT_EQ(status::Elapsed(0), "00:00");
    EXPECT_EQ(status::Elapsed(999), "00:00");
    EXPECT_EQ(status::Elapsed(5000), "00:05");
    EXPECT_EQ(status::Elapsed(61000), "01:01");
    EXPECT_EQ(status::Elapsed(3599999), "59:59");
    EXPECT_EQ(status::Elapsed(3600000), "00:00");
    EXPECT_EQ(status::Elapsed(3725000), "02:05");
}

TEST(RecorderStatus, PlayingUnitsRoundHalfToEven)
{
    EXPECT_EQ(status::Playing(0, 176398), "playing 0.1s");
    // 2.5 and 3.5 units.
    EXPECT_EQ(status::Playing(440995, 617393), "playing 2.4s");
    // The unit is 176398 bytes whatever the format: 176400 bytes are 1.00001 units.
    EXPECT_EQ(status::Playing(176400, 2116800), "playing 1.12s");
}

TEST(BufferSizes, CaptureBuffersAndPlaybackChunksFollowTheDivisor)
{
    const std::pair<int, std::uint32_t> capture[] = {
        {8, 24004}, {6, 32004}, {4, 48004}, {2, 96004}, {1, 192004}};
    for (const auto& [divisor, size] : capture) {
        EXPECT_EQ(CaptureBufferSize(192000, divisor), size) << divisor;
        EXPECT_EQ(PlaybackChunk(192000, divisor, 10'000'000), std::int32_t(size - 4)) << divisor;
    }
    EXPECT_EQ(PlaybackChunk(176400, 6, 2116800), 29400);
    // The last chunk takes between one and two chunk sizes; a 1 kB file goes in one.
    EXPECT_EQ(PlaybackChunk(176400, 6, 2 * 29400), 29400);
    EXPECT_EQ(PlaybackChunk(176400, 6, 2 * 29400 - 1), 2 * 29400 - 1);
    EXPECT_EQ(PlaybackChunk(192000, 6, 1024), 1024);
    EXPECT_EQ(PlaybackChunk(192000, 6, 0), 0);
}

TEST(RecordingFiles, NamesAreHourMinuteSecondWithoutLeadingZeros)
{
    EXPECT_EQ(recording::BaseName(QTime(7, 8, 9)), "789");
    EXPECT_EQ(recording::BaseName(QTime(9, 5, 7)), "957");
    EXPECT_EQ(recording::BaseName(QTime(14, 30, 5)), "14305");
    EXPECT_EQ(recording::BaseName(QTime(1, 23, 45)), recording::BaseName(QTime(12, 3, 45)));
    EXPECT_EQ(recording::BaseName(QTime(0, 0, 0)), "000");
}

// A name that exists is never replaced: the next free suffix is taken.
TEST(RecordingFiles, ATakenNameGetsTheNextSuffix)
{
    testsupport::TestDir dir;
    testsupport::WriteFile(dir.File("12345.wav"), "yesterday's recording");
    testsupport::WriteFile(dir.File("12345-3.wav"), "another");
    const auto second = recording::CreateFile(dir.File(""), "12345");
    EXPECT_EQ(second->FileName(), QDir(dir.File("")).filePath("12345-2.wav"));
    const auto fourth = recording::CreateFile(dir.File(""), "12345");
    EXPECT_EQ(fourth->FileName(), QDir(dir.File("")).filePath("12345-4.wav"));
    EXPECT_EQ(testsupport::ReadFile(dir.File("12345.wav")), "yesterday's recording");
    EXPECT_EQ(testsupport::ReadFile(dir.File("12345-3.wav")), "another");
    const auto fresh = recording::CreateFile(dir.File(""), "789");
    EXPECT_EQ(fresh->FileName(), QDir(dir.File("")).filePath("789.wav"));
    EXPECT_THROW(recording::CreateFile(dir.File("missing"), "789"), platform::FileOpenError);
}

TEST(RecordingFiles, OnlyTheBareLevelsNameIsNeverPlayable)
{
    testsupport::TestDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.File("")));
    testsupport::WriteFile("levels.wav", "x");
    EXPECT_FALSE(recording::IsPlayable("levels.wav"));
    EXPECT_TRUE(recording::IsPlayable(QDir::current().filePath("levels.wav")));
    EXPECT_TRUE(recording::IsPlayable("./levels.wav"));
    EXPECT_FALSE(recording::IsPlayable("missing.wav"));
    QDir::setCurrent(previous);
}

// The program's folder when it runs from a build tree and can be written; otherwise the music
// folder of the user-dirs file, made when missing. Installed, never the program's folder.
TEST(RecordingFiles, RecordingsGoToTheProgramFolderOrTheMusicFolder)
{
    testsupport::TestDir dir;
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir.File("home").toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QDir().mkpath(dir.File("home/.config"));
    testsupport::WriteFile(dir.File("home/.config/user-dirs.dirs"),
                           "XDG_MUSIC_DIR=\"$HOME/Aufnahmen\"\n");
    const QString music = dir.File("home/Aufnahmen");
    testsupport::WriteFile(dir.File("not-a-folder"), "");
    QDir().mkpath(dir.File("program"));

    const struct {
        QString programFolder;
        bool installed;
        QString expected;
    } cases[] = {
        {dir.File("program"), false, dir.File("program")},
        {dir.File("program"), true, music},
        {dir.File("not-a-folder"), false, music},
        {dir.File("missing"), false, music},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recording::Folder(c.programFolder, c.installed).toStdString(),
                  c.expected.toStdString())
            << c.programFolder.toStdString() << (c.installed ? ", installed" : "");
    }
    EXPECT_TRUE(QDir(music).exists());
    qputenv("HOME", home);
    if (!configHome.isNull())
        qputenv("XDG_CONFIG_HOME", configHome);
}

// The bar's position is that of the last chunk whose output has been played whole, whatever the
// converter makes of the chunks: a codec that holds the first chunk back, a block that covers
// part of a chunk, empty chunks at the end.
TEST(PlaybackProgress, FollowsThePlayedBytesBackToTheirChunks)
{
    PlaybackProgress progress;
    progress.Restart();
    progress.ChunkHandedOn(1000);  // held back by the codec: nothing produced
    progress.Produced(1500);       // the first chunk's output and half of the second's
    progress.ChunkHandedOn(2000);
    progress.Produced(500);
    progress.ChunkHandedOn(3000);
    progress.ChunkHandedOn(3000);  // nothing left to read
    EXPECT_EQ(progress.Played(1000), 1000) << "a chunk that gave nothing is heard with what follows";
    EXPECT_EQ(progress.Played(499), 1000);
    EXPECT_EQ(progress.Played(1), 2000);
    EXPECT_EQ(progress.Played(500), 3000);

    progress.Restart();
    progress.Produced(100);
    progress.ChunkHandedOn(100);
    EXPECT_EQ(progress.Played(50), 0) << "a new playback starts from nothing";
}
