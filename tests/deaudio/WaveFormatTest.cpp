/*
 * Checks TdeWaveFormat, a wave-format record held in one 512-byte buffer: an 18-byte little-endian
 * header followed by extra bytes. The tests cover its default PCM values and raw layout, and the
 * 494-byte ceiling on the extra size. They also cover how Reset, copying and assignment treat the
 * bytes behind the header, and how the whole buffer survives a trip through INI settings or
 * through a shorter stored value.
 */
#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deExceptions.h"
#include "tests/deaudio/TestFormats.h"
#include "tests/support/TestFiles.h"

#include <QSettings>

#include <cstring>

#include <gtest/gtest.h>

TEST(WaveFormat, StartsAsElevenKilohertzEightBitStereoPcm)
{
    const TdeWaveFormat format;
    EXPECT_EQ(format.FormatTag(), 1);
    EXPECT_EQ(format.Channels(), 2);
    EXPECT_EQ(format.SamplesPerSec(), 11025u);
    // The average rate follows from the other fields: 11025 samples per second × BlockAlign 2 (two
    // 8-bit channels) = 22050.
    EXPECT_EQ(format.AvgBytesPerSec(), 22050u);
    EXPECT_EQ(format.BlockAlign(), 2);
    EXPECT_EQ(format.BitsPerSample(), 8);
    EXPECT_EQ(format.ExtraSize(), 0);
    EXPECT_EQ(format.ChooseRestriction(), TdeWaveFormat::TChooseRestriction::All);
    const std::uint8_t expected[18] = {1,    0, 2, 0, 0x11, 0x2B, 0, 0, 0x22,
                                       0x56, 0, 0, 2, 0,    8,    0, 0, 0};
    // Compared as raw memory, so the byte order of every field is checked and not only what the
    // getters return.
    EXPECT_EQ(std::memcmp(format.WaveFormatEx(), expected, 18), 0) << "little-endian record";
}

TEST(WaveFormat, ExtraSizeIsLimitedByTheBuffer)
{
    TdeWaveFormat format;
    // 494 is the largest extra size because 18 header bytes + 494 = 512, the buffer size the
    // settings test below reads back.
    format.SetExtraSize(494);
    EXPECT_EQ(format.ExtraSize(), 494);
    try {
        // One past the limit must throw EACMError; FAIL runs only if nothing was thrown.
        format.SetExtraSize(495);
        FAIL();
    } catch (const EACMError& error) {
        EXPECT_EQ(error.Message(), "The wave format buffer is too small.");
    }
    EXPECT_EQ(format.ExtraSize(), 494) << "the old value stays";

    // A loaded record may claim more than fits; it reads back as what fits.
    format.WaveFormatEx()[16] = 0xFF;
    format.WaveFormatEx()[17] = 0x01;
    EXPECT_EQ(format.ExtraSize(), 494);
}

TEST(WaveFormat, ResetKeepsOldExtraBytesWhichTakePartInComparison)
{
    TdeWaveFormat format = testsupport::Mp3Format();
    // Reset restores the default header, cbSize 0 included, but leaves bytes 18 onward alone, so
    // IsEqual still sees the old MP3 extra bytes and differs from a fresh format.
    format.Reset();
    EXPECT_EQ(format.FormatTag(), 1);
    EXPECT_EQ(format.ExtraSize(), 0);
    EXPECT_EQ(format.WaveFormatEx()[18], 1) << "extra bytes stay behind a zero cbSize";
    EXPECT_FALSE(format.IsEqual(TdeWaveFormat()));

    TdeWaveFormat copy;
    copy.Assign(format);
    EXPECT_TRUE(copy.IsEqual(format));
    // Byte 511 lies far beyond any cbSize, so IsEqual must be comparing the whole buffer.
    copy.WaveFormatEx()[511] = 1;
    EXPECT_FALSE(copy.IsEqual(format)) << "the last byte of the buffer counts too";
}

TEST(WaveFormat, CopyTakesTheBufferButNotTheRestriction)
{
    TdeWaveFormat format = testsupport::Mp3Format();
    format.SetChooseRestriction(TdeWaveFormat::TChooseRestriction::Output);
    TdeWaveFormat copy(format);
    EXPECT_TRUE(copy.IsEqual(format));
    EXPECT_EQ(copy.ChooseRestriction(), TdeWaveFormat::TChooseRestriction::All);
    TdeWaveFormat assigned;
    format.AssignTo(assigned);
    EXPECT_TRUE(assigned.IsEqual(format));
}

TEST(WaveFormat, FormatBufferRoundTripsThroughSettings)
{
    testsupport::TestDir dir;
    TdeWaveFormat stored = testsupport::Mp3Format();
    // Bytes 30 to 511 get varying values (i × 7, wrapped to a byte by the cast), so the round trip
    // covers the whole buffer and not only the header and declared extra bytes.
    for (int i = 30; i < 512; ++i)
        stored.WaveFormatEx()[i] = static_cast<std::uint8_t>(i * 7);
    {
        // The inner scope destroys this QSettings, which writes its contents to the file before
        // the second instance opens it.
        QSettings settings(dir.File("form.ini"), QSettings::IniFormat);
        settings.setValue("deAudioIn/Format.FormatBuffer", stored.FormatBuffer());
    }
    QSettings settings(dir.File("form.ini"), QSettings::IniFormat);
    const QByteArray value = settings.value("deAudioIn/Format.FormatBuffer").toByteArray();
    EXPECT_EQ(value.size(), 512);
    TdeWaveFormat loaded;
    loaded.SetFormatBuffer(value);
    EXPECT_TRUE(loaded.IsEqual(stored));
}

TEST(WaveFormat, ShortStoredValueKeepsTheBytesAfterIt)
{
    TdeWaveFormat format = testsupport::Mp3Format();
    const TdeWaveFormat before(format);
    TdeWaveFormat pcm;
    // Only the first 16 bytes of a default PCM format are loaded, so the tag and sample size
    // change. cbSize at bytes 16 and 17, and everything after it, keep the MP3 values.
    format.SetFormatBuffer(pcm.FormatBuffer().left(16));
    EXPECT_EQ(format.FormatTag(), 1);
    EXPECT_EQ(format.BitsPerSample(), 8);
    EXPECT_EQ(format.ExtraSize(), 12) << "cbSize lies beyond the 16 loaded bytes";
    EXPECT_EQ(std::memcmp(format.WaveFormatEx() + 16, before.WaveFormatEx() + 16, 512 - 16), 0);
}
