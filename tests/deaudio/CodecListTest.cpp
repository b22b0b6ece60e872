// The process-wide codec list and what each codec tells.

#include "deaudio/TdeCodec.h"
#include "deaudio/deExceptions.h"
#include "platform/codecs/WaveFormatRecord.h"

#include <gtest/gtest.h>

namespace tags = platform::codecs::tags;

// Seven codecs in the service's order, with priorities running 1 to 7 by position.
TEST(CodecList, HoldsOneCodecPerDriverInTheServiceOrder)
{
    ASSERT_EQ(CodecCount(), 7);
    const std::vector<std::string> names = {"PCM Converter",   "CCITT G.711", "IMA ADPCM",
                                            "Microsoft ADPCM", "GSM 6.10",    "MPEG Layer-3",
                                            "MPEG Layer-2"};
    for (int i = 0; i < CodecCount(); ++i) {
        const TdeCodec& codec = Codec(i);
        EXPECT_EQ(codec.ShortName(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(codec.Priority(), static_cast<std::uint32_t>(i + 1));
        EXPECT_FALSE(codec.LongName().empty());
        EXPECT_FALSE(codec.Copyright().empty());
        EXPECT_FALSE(codec.Licensing().empty());
        EXPECT_FALSE(codec.Features().empty());
        EXPECT_TRUE(codec.Icon().empty());
        EXPECT_TRUE(codec.Support().Contains(TCodecCapability::ccConvertOtherFormat));
        EXPECT_FALSE(codec.Support().Contains(TCodecCapability::ccDisabled));
        // 18 bytes is the size of a WAVEFORMATEX record with no extra data, so MaxExtraSize is
        // what a codec's largest format holds beyond that.
        EXPECT_GE(codec.MaxFormatSize(), 18u);
        EXPECT_EQ(codec.MaxExtraSize(), codec.MaxFormatSize() - 18);
        EXPECT_GT(codec.FormatCount(), 0);
    }
    EXPECT_EQ(Codec(0).Support().Bits(), 0b11) << "the PCM converter converts within tags too";
    // The MP3 entry's driver ID equals the MPEG Layer-3 format tag.
    EXPECT_EQ(Codec(5).DriverID(), tags::MpegLayer3);
}

TEST(CodecList, KeepsEachFormatAsNameAndRecord)
{
    const TdeCodec& pcm = Codec(0);
    EXPECT_EQ(pcm.MaxFormatSize(), 40u) << "extensible PCM records are read";
    TCodecFormat entry;
    pcm.GetFormat(0, entry);
    EXPECT_EQ(entry.Name, "8.000 kHz, 8 Bit, Mono");
    // The entry's raw bytes, read up to the codec's largest format size, parse to the record of 8
    // kHz 8-bit mono PCM that its name describes.
    const auto record = platform::codecs::WaveFormat::Parse({entry.Format, pcm.MaxFormatSize()});
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, platform::codecs::PcmWaveFormat(tags::Pcm, 1, 8000, 8));

    const TdeCodec& mp3 = Codec(5);
    bool found = false;
    for (int i = 0; i < mp3.FormatCount(); ++i) {
        mp3.GetFormat(i, entry);
        found = found || entry.Name == "128 kBit/s, 44.100 kHz, Stereo";
    }
    EXPECT_TRUE(found);
    // FormatCount is one past the last index, so it fails the bounds assertion.
    EXPECT_THROW(mp3.GetFormat(mp3.FormatCount(), entry), platform::AssertionFailure);
}

TEST(CodecList, ClearsAndLoadsAgain)
{
    // Kept to show that reloading builds new codec objects.
    const TdeCodec* first = &Codec(0);
    ClearCodecs();
    // Clearing does not reload on its own.
    EXPECT_EQ(CodecCount(), 0) << "a cleared list stays empty until loaded";
    LoadCodecs();
    EXPECT_EQ(CodecCount(), 7);
    EXPECT_NE(&Codec(0), first);
    // After the reload, both 7 and -1 lie outside the indices 0 to 6.
    EXPECT_THROW(Codec(7), platform::AssertionFailure);
    EXPECT_THROW(Codec(-1), platform::AssertionFailure);
}

TEST(CodecList, ACodecOfAnUnknownDriverFailsWithItsStep)
{
    try {
        // 0x1234 is not one of the service's drivers; the error gives the failed step, then the
        // reason, joined by CRLF.
        TdeCodec codec(0x1234);
        FAIL();
    } catch (const EACMCodecError& error) {
        EXPECT_EQ(error.Message(),
                  "Error retrieving driver details.\r\nThe specified handle is invalid.");
    }
}
