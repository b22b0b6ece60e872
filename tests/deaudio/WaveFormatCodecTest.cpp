// What a wave format descriptor asks the codec service: its description, its suggested PCM and
// whether a conversion is possible.

#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deCodecQueries.h"
#include "deaudio/deExceptions.h"
#include "platform/codecs/WaveFormatRecord.h"
#include "tests/deaudio/CodecFormats.h"
#include "tests/deaudio/TestFormats.h"

#include <gtest/gtest.h>

using testsupport::Mp3Format;
using testsupport::PcmFormat;
namespace tags = platform::codecs::tags;

TEST(WaveFormatDescription, NamesTheTagAndTheFormatInTheServicesWords)
{
    EXPECT_EQ(PcmFormat(1, 2, 48000, 16).Description(), "PCM: 48.000 kHz, 16 Bit, Stereo");
    EXPECT_EQ(TdeWaveFormat().Description(), "PCM: 11.025 kHz, 8 Bit, Stereo");
    EXPECT_EQ(Mp3Format().Description(), "MPEG Layer-3: 128 kBit/s, 44.100 kHz, Stereo");
    EXPECT_EQ(PcmFormat(3, 1, 96000, 32).Description(), "IEEE Float: 96.000 kHz, 32 Bit, Mono");
    EXPECT_EQ(testsupport::CodecFormatFor(PcmFormat(1, 1, 8000, 16), tags::Gsm610).Description(),
              "GSM 6.10: 8.000 kHz, Mono");
    // Unknown to the service: empty, and a known tag does not help a broken record.
    EXPECT_EQ(PcmFormat(0x1234, 2, 44100, 16).Description(), "");
    EXPECT_EQ(PcmFormat(1, 2, 44100, 13).Description(), "");
}

TEST(WaveFormatSuggestion, TakesThePcmFormatOfACodecFormat)
{
    TdeWaveFormat format;
    format.AssignSuggestedPCM(Mp3Format());
    EXPECT_EQ(format.Description(), "PCM: 44.100 kHz, 16 Bit, Stereo");
    // The bytes behind the record are the source's (a copy of it with the suggestion on top).
    EXPECT_EQ(format.WaveFormatEx()[18], Mp3Format().WaveFormatEx()[18]);
    EXPECT_EQ(format.ExtraSize(), 0);

    TdeWaveFormat pcm = PcmFormat(1, 1, 22050, 8);
    format.AssignSuggestedPCM(pcm);
    EXPECT_TRUE(format.IsEqual(pcm)) << "PCM stays as it is";
}

TEST(WaveFormatSuggestion, FailsWithTheServiceTextAndChangesNothing)
{
    TdeWaveFormat format = PcmFormat(1, 1, 8000, 16);
    const TdeWaveFormat before = format;
    try {
        format.AssignSuggestedPCM(PcmFormat(0x1234, 2, 44100, 16));
        FAIL();
    } catch (const EACMConversionError& error) {
        EXPECT_EQ(error.Message(), "The requested operation cannot be performed.");
    }
    EXPECT_TRUE(format.IsEqual(before));
}

TEST(CanConvert, AnswersWhetherOneStreamCouldBeOpened)
{
    const TdeWaveFormat pcm = PcmFormat(1, 2, 44100, 16);
    EXPECT_TRUE(CanConvert(pcm, Mp3Format(), true));
    EXPECT_TRUE(CanConvert(Mp3Format(), pcm, false));
    EXPECT_TRUE(CanConvert(pcm, PcmFormat(3, 1, 8000, 32), true));
    EXPECT_FALSE(CanConvert(Mp3Format(), PcmFormat(1, 1, 44100, 16), false)) << "needs two stages";
    EXPECT_FALSE(CanConvert(pcm, PcmFormat(0x1234, 2, 44100, 16), false));
}
