// The conversion's rules apart from the window: raw destinations, the ".Mp3" question, the
// percentage and the progress bar's units.

#include "recorder/ConversionRules.h"

#include <gtest/gtest.h>

#include <limits>

// Only the last suffix counts, in any case: song.mp3.wav and song.mp30 are not raw, a folder
// called music.mp3 does not make its file raw, and an empty name is not raw.
TEST(ConversionRules, OnlyAnMp3ExtensionInAnyCaseTakesRawData)
{
    const std::pair<const char*, bool> cases[] = {
        {"song.MP3", true},         {"song.mp3", true},      {"/music/song.Mp3", true},
        {"song.wav", false},        {"song.mp3.wav", false}, {"song.mp30", false},
        {"/music.mp3/song", false}, {"song", false},         {"", false},
    };
    for (const auto& [name, raw] : cases)
        EXPECT_EQ(conversion::IsRawDestination(name), raw) << name;
}

TEST(ConversionRules, OnlyRawOutputInANonMpegFormatIsAskedAbout)
{
    struct Case {
        bool raw;
        std::uint16_t tag;
        bool asks;
    };
    // The question is asked only for raw output, and then only for some tags: 1 and 0x11 are asked
    // about, 80 and 85 are not, and without raw output no tag is asked about.
    for (const Case& c : {Case{true, 1, true}, Case{true, 0x11, true}, Case{true, 80, false},
                          Case{true, 85, false}, Case{false, 1, false}, Case{false, 85, false}})
        EXPECT_EQ(conversion::AsksMp3Question(c.raw, c.tag), c.asks) << c.raw << " " << c.tag;
}

// Percentages are truncated, so 2 of 3 gives 66; the 3e9-of-4e9 case needs arithmetic wider than
// 32 bits, and a zero total gives 0 rather than a division by zero.
TEST(ConversionRules, PercentIsRoundedDown)
{
    EXPECT_EQ(conversion::Percent(0, 100), 0);
    EXPECT_EQ(conversion::Percent(2, 3), 66);
    EXPECT_EQ(conversion::Percent(999, 1000), 99);
    EXPECT_EQ(conversion::Percent(1000, 1000), 100);
    EXPECT_EQ(conversion::Percent(3'000'000'000, 4'000'000'000), 75) << "past 32 bits";
    EXPECT_EQ(conversion::Percent(0, 0), 0) << "an empty stream";
}

TEST(ConversionRules, ProgressCountsBytesAndScalesSizesBeyondAnInt)
{
    // Within int's range the scale is the identity: the maximum is the byte count itself, and
    // 352,800 bytes are 352,800 units.
    const conversion::ProgressScale small(1'000'000);
    EXPECT_EQ(small.Maximum(), 1'000'000);
    EXPECT_EQ(small.Units(352'800), 352'800);

    // A WAV file's data may reach 4 GB, twice what a progress bar counts.
    const std::int64_t size = 4'294'967'000;
    const conversion::ProgressScale large(size);
    // Near 4 GB the maximum must still exceed half of int's largest value; the full size maps to
    // the maximum, half the size to half within one unit, and zero to zero.
    EXPECT_GT(large.Maximum(), std::numeric_limits<int>::max() / 2);
    EXPECT_EQ(large.Units(size), large.Maximum());
    EXPECT_NEAR(large.Units(size / 2), large.Maximum() / 2, 1);
    EXPECT_EQ(large.Units(0), 0);
}
