// What the codec service tells about its drivers and formats, and what it suggests.

#include "platform/codecs/CodecService.h"
#include "platform/codecs/WaveFormatRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace platform::codecs;
namespace mmresult = platform::mmresult;

namespace {

// Collects the driver's entries under the given restriction. A failing enumeration is recorded as
// a test failure, and the function still returns whatever the vector holds.
std::vector<FormatEntry> Formats(DriverId driver, FormatRestriction restriction)
{
    std::vector<FormatEntry> formats;
    EXPECT_EQ(EnumerateFormats(driver, restriction, formats), mmresult::NoError);
    return formats;
}

// value() throws when no format was parsed, so a malformed record ends the test with an exception.
WaveFormat Parsed(const std::vector<std::uint8_t>& record)
{
    return WaveFormat::Parse(record).value();
}

// Checks the pointer contract on every open: a stream object is handed back exactly when the open
// succeeds without the Query flag. A query therefore never creates a stream, and a failure never
// leaves one behind.
Result Open(const WaveFormat& from, const WaveFormat& to, std::uint32_t flags = 0)
{
    std::unique_ptr<ConversionStream> stream;
    const Result result = OpenStream(stream, from.Bytes(), to.Bytes(), flags);
    EXPECT_EQ(result == mmresult::NoError && !(flags & open_flags::Query), stream != nullptr);
    return result;
}

// Returns the service's description of the format, or the literal "(unknown)" on any failure, so
// tests can compare both outcomes as strings.
std::string Text(const WaveFormat& format)
{
    std::string text;
    return GetFormatText(format.Bytes(), text) == mmresult::NoError ? text : "(unknown)";
}

// Starts from a plain record of subTag and turns it into an extensible one with 22 extra bytes:
// valid bits at offset 0, the channel mask at 2, and a 16-byte sub-format identifier at 6. The
// first two bytes of that identifier are then overwritten with subTag.
WaveFormat Extensible(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                      std::uint16_t bits, std::uint32_t mask)
{
    WaveFormat format = PcmWaveFormat(subTag, channels, rate, bits);
    format.tag = tags::Extensible;
    format.extra.assign(22, 0);
    WriteLe16(format.extra.data(), bits);
    WriteLe32(format.extra.data() + 2, mask);
    const std::uint8_t guid[16] = {0,    0,    0,    0,    0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    std::copy(std::begin(guid), std::end(guid), format.extra.begin() + 6);
    WriteLe16(format.extra.data() + 6, subTag);
    return format;
}

}  // namespace

TEST(CodecDrivers, EnumeratesEveryDriverInItsFixedOrderWithItsTexts)
{
    const std::vector<DriverId> expected = {tags::Pcm,       tags::ALaw,   tags::ImaAdpcm,
                                            tags::MsAdpcm,   tags::Gsm610, tags::MpegLayer3,
                                            tags::MpegLayer2};
    // The order of EnabledDrivers is part of the contract; below, each driver's priority is
    // checked as its index plus one.
    ASSERT_EQ(EnabledDrivers(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        DriverDetails details;
        ASSERT_EQ(GetDriverDetails(expected[i], details), mmresult::NoError);
        EXPECT_FALSE(details.shortName.empty());
        EXPECT_LE(details.shortName.size(), DriverDetails::ShortNameLength);
        EXPECT_LE(details.longName.size(), DriverDetails::LongNameLength);
        EXPECT_LE(details.copyright.size(), DriverDetails::CopyrightLength);
        EXPECT_LE(details.licensing.size(), DriverDetails::LicensingLength);
        EXPECT_LE(details.features.size(), DriverDetails::FeaturesLength);
        EXPECT_FALSE(details.longName.empty() || details.copyright.empty()
                     || details.licensing.empty() || details.features.empty());
        EXPECT_TRUE(details.support & support::Codec);
        EXPECT_FALSE(details.support & support::Disabled);
        // The first two drivers in the list, PCM and A-Law, report two format tags each; every
        // other driver reports one.
        EXPECT_EQ(details.formatTagCount, i <= 1 ? 2u : 1u);
        std::uint32_t priority = 0;
        ASSERT_EQ(GetDriverPriority(expected[i], priority), mmresult::NoError);
        // Priorities follow list order starting at 1, so PCM has priority 1 and MPEG Layer-2 has
        // priority 7.
        EXPECT_EQ(priority, i + 1);
    }
    DriverDetails pcm;
    GetDriverDetails(tags::Pcm, pcm);
    EXPECT_EQ(pcm.shortName, "PCM Converter");
    EXPECT_TRUE(pcm.support & support::Converter);
}

TEST(CodecDrivers, AnUnknownIdentifierIsAnInvalidHandle)
{
    DriverDetails details;
    std::uint32_t value = 0;
    std::vector<FormatEntry> formats;
    EXPECT_EQ(GetDriverDetails(0x1234, details), mmresult::InvalidHandle);
    EXPECT_EQ(GetDriverPriority(0x1234, value), mmresult::InvalidHandle);
    EXPECT_EQ(GetMaxFormatSize(0x1234, value), mmresult::InvalidHandle);
    EXPECT_EQ(EnumerateFormats(0x1234, FormatRestriction::All, formats), mmresult::InvalidHandle);
}

TEST(CodecDrivers, VersionWordIsThatOfTheCodecLibrary)
{
    const std::uint32_t version = Version();
    // Only the top byte of the version word is compared, which holds the major version.
    EXPECT_GE(version >> 24, 59u);  // FFmpeg 5.1 and later
}

// Each format a driver offers has its text, fits the driver's largest record, and really opens
// in the directions its restriction promises: decoding to 16-bit PCM for input formats, encoding
// from it for output formats. A format offered only for input refuses encoding.
TEST(CodecFormats, EveryOfferedFormatIsDescribedAndOpensInTheDirectionsItIsOfferedFor)
{
    // Counts, per driver, the formats offered without output; the final check expects only MPEG
    // Layer-3 to have any.
    std::map<DriverId, int> decodeOnly;
    for (const DriverId driver : EnabledDrivers()) {
        std::uint32_t maxSize = 0;
        ASSERT_EQ(GetMaxFormatSize(driver, maxSize), mmresult::NoError);
        const auto all = Formats(driver, FormatRestriction::All);
        const auto input = Formats(driver, FormatRestriction::Input);
        const auto output = Formats(driver, FormatRestriction::Output);
        ASSERT_FALSE(all.empty());
        for (const FormatEntry& entry : all) {
            SCOPED_TRACE(std::to_string(driver) + ": " + entry.text);
            const WaveFormat format = Parsed(entry.record);
            // The stored record is exactly as long as its own header implies, and no longer than
            // the driver's reported maximum.
            EXPECT_EQ(entry.record.size(), format.RecordSize());
            EXPECT_LE(entry.record.size(), maxSize);
            EXPECT_FALSE(entry.text.empty());
            EXPECT_LE(entry.text.size(), FormatEntry::TextLength);
            // The text listed with each entry must be the same as what GetFormatText produces for
            // that record.
            EXPECT_EQ(Text(format), entry.text);
            const auto listed = [&](const std::vector<FormatEntry>& list) {
                return std::any_of(list.begin(), list.end(),
                                   [&](const FormatEntry& e) { return e.record == entry.record; });
            };
            const bool decodes = listed(input);
            const bool encodes = listed(output);
            EXPECT_TRUE(decodes || encodes);
            // A codec format is paired with 16-bit PCM at its own rate and channel count. A PCM
            // format is paired with fixed 44.1 kHz stereo, so PCM entries go through the PCM
            // converter.
            const WaveFormat pcm = format.IsPcm() ? PcmWaveFormat(tags::Pcm, 2, 44100, 16)
                                                  : PcmWaveFormat(tags::Pcm, format.channels,
                                                                  format.samplesPerSec, 16);
            // Decoding must open exactly when the format is listed for input, and encoding exactly
            // when it is listed for output; a Query open must agree with a real open.
            EXPECT_EQ(Open(format, pcm) == mmresult::NoError, decodes);
            EXPECT_EQ(Open(pcm, format) == mmresult::NoError, encodes);
            EXPECT_EQ(Open(pcm, format, open_flags::Query) == mmresult::NoError, encodes);
            if (!encodes)
                ++decodeOnly[driver];
        }
    }
    // LAME writes MPEG-2.5 (8 to 12 kHz) up to 64 kBit/s only: 3 rates, 2 channel counts, the six
    // higher rates of the table.
    EXPECT_EQ(decodeOnly, (std::map<DriverId, int>{{tags::MpegLayer3, 36}}));
}

TEST(CodecFormats, NamesAndTextsOfTagsAndFormats)
{
    // IEEE Float, u-Law and Extensible have no entry in the driver list, yet each still has a tag
    // name.
    const std::map<std::uint16_t, std::string> names = {{tags::Pcm, "PCM"},
                                                        {tags::IeeeFloat, "IEEE Float"},
                                                        {tags::ALaw, "A-Law"},
                                                        {tags::MuLaw, "u-Law"},
                                                        {tags::ImaAdpcm, "IMA ADPCM"},
                                                        {tags::MsAdpcm, "Microsoft ADPCM"},
                                                        {tags::Gsm610, "GSM 6.10"},
                                                        {tags::MpegLayer3, "MPEG Layer-3"},
                                                        {tags::MpegLayer2, "MPEG Layer-2"},
                                                        {tags::Extensible, "Extensible"}};
    for (const auto& [tag, expected] : names) {
        std::string name;
        EXPECT_EQ(GetFormatTagName(tag, name), mmresult::NoError);
        EXPECT_EQ(name, expected);
    }
    std::string name;
    // A tag that no driver knows is refused as not possible, unlike the driver queries above,
    // which answer an invalid handle.
    EXPECT_EQ(GetFormatTagName(0x1234, name), mmresult::AcmNotPossible);

    // Builds a bare MP3 record. avgBytesPerSec is kbits times 125, that is 1000 bits divided by 8,
    // so 128 kBit/s gives 16000 bytes per second; the text turns this back into kBit/s.
    const auto mp3 = [](std::uint16_t channels, std::uint32_t rate, std::uint32_t kbits) {
        WaveFormat format;
        format.tag = tags::MpegLayer3;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.avgBytesPerSec = kbits * 125;
        format.blockAlign = 1;
        return format;
    };
    // Rates print in kHz with three decimals, so 11025 becomes 11.025 and 8000 becomes 8.000.
    // Channel counts other than one and two print as a number.
    EXPECT_EQ(Text(PcmWaveFormat(tags::Pcm, 2, 48000, 16)), "48.000 kHz, 16 Bit, Stereo");
    EXPECT_EQ(Text(PcmWaveFormat(tags::Pcm, 1, 11025, 8)), "11.025 kHz, 8 Bit, Mono");
    EXPECT_EQ(Text(PcmWaveFormat(tags::IeeeFloat, 6, 96000, 32)), "96.000 kHz, 32 Bit, 6 Channels");
    EXPECT_EQ(Text(PcmWaveFormat(tags::ALaw, 1, 8000, 8)), "8.000 kHz, 8 Bit, Mono");
    EXPECT_EQ(Text(mp3(2, 44100, 128)), "128 kBit/s, 44.100 kHz, Stereo");
    EXPECT_EQ(Text(mp3(1, 8000, 160)), "160 kBit/s, 8.000 kHz, Mono");  // decodes only
    // The extensible record is described from its sub-format and its 24 valid bits, just as the
    // plain PCM record would be.
    EXPECT_EQ(Text(Extensible(tags::Pcm, 2, 48000, 24, 3)), "48.000 kHz, 24 Bit, Stereo");

    // Formats no driver converts, and records cut short.
    EXPECT_EQ(Text(PcmWaveFormat(tags::Pcm, 2, 44100, 12)), "(unknown)");
    EXPECT_EQ(Text(PcmWaveFormat(0x1234, 2, 44100, 16)), "(unknown)");
    // The first offered record of each ADPCM driver, with its channel count set to zero, gets no
    // description.
    for (const std::uint16_t adpcm : {tags::ImaAdpcm, tags::MsAdpcm}) {
        WaveFormat noChannels = Parsed(Formats(adpcm, FormatRestriction::All)[0].record);
        noChannels.channels = 0;
        EXPECT_EQ(Text(noChannels), "(unknown)") << adpcm;
    }
    std::string text;
    // 17 bytes cannot hold the 18-byte base record, whose last field, at offset 16, is the count
    // of extra bytes. So the record is rejected as a parameter error instead of being described as
    // unknown.
    const std::vector<std::uint8_t> shortRecord(17);
    EXPECT_EQ(GetFormatText(shortRecord, text), mmresult::InvalidParam);
    std::vector<std::uint8_t> cutExtra = PcmWaveFormat(tags::IeeeFloat, 2, 44100, 32).Bytes();
    WriteLe16(cutExtra.data() + 16, 4);  // promises 4 extra bytes that are not there
    EXPECT_EQ(GetFormatText(cutExtra, text), mmresult::InvalidParam);
    // The cbSize of PCM carries nothing, so junk there changes nothing.
    std::vector<std::uint8_t> junkSize = PcmWaveFormat(tags::Pcm, 2, 44100, 16).Bytes();
    WriteLe16(junkSize.data() + 16, 0xFFFF);
    EXPECT_EQ(GetFormatText(junkSize, text), mmresult::NoError);
    EXPECT_EQ(text, "44.100 kHz, 16 Bit, Stereo");
}

TEST(CodecFormats, ExtensibleRecordsOfPcmAndFloatConvertAsPlainPcm)
{
    const WaveFormat pcm16 = PcmWaveFormat(tags::Pcm, 2, 44100, 16);
    // Extensible 24-bit PCM and extensible six-channel float both open against plain 16-bit PCM,
    // even across a rate change.
    EXPECT_EQ(Open(Extensible(tags::Pcm, 2, 48000, 24, 3), pcm16), mmresult::NoError);
    EXPECT_EQ(Open(Extensible(tags::IeeeFloat, 6, 48000, 32, 0x3F), pcm16), mmresult::NoError);
    EXPECT_EQ(Open(pcm16, Extensible(tags::Pcm, 1, 22050, 16, 4)), mmresult::NoError);
    // Another sub-format stays what it is: nothing converts it.
    EXPECT_EQ(Open(Extensible(0x55, 2, 44100, 16, 3), pcm16), mmresult::AcmNotPossible);
}

// Up to libswresample's 64 channels convert; more channels than two mix down where their speaker
// positions allow it, and a refusal says why.
TEST(CodecFormats, ManyChannelsMixWhereTheirSpeakerPositionsAllowAndARefusalSaysWhy)
{
    const WaveFormat stereo = PcmWaveFormat(tags::Pcm, 2, 48000, 16);
    // RefusalReason returns an empty string both when a conversion opens and for refusals that
    // carry no explanation, as the 12-bit case at the end shows.
    const auto reason = [](const WaveFormat& from, const WaveFormat& to) {
        return RefusalReason(from.Bytes(), to.Bytes());
    };
    // 7.1 with four height speakers: 12 channels whose positions libswresample mixes.
    const WaveFormat height = Extensible(tags::Pcm, 12, 48000, 16, 0x2D63F);
    EXPECT_EQ(Open(height, stereo), mmresult::NoError);
    EXPECT_EQ(Open(height, PcmWaveFormat(tags::Pcm, 1, 22050, 8)), mmresult::NoError);
    EXPECT_EQ(reason(height, stereo), "");
    // Its PCM form keeps the positions, so that a chain through it still mixes.
    std::vector<std::uint8_t> suggested(512);
    WriteLe16(suggested.data(), tags::Pcm);
    ASSERT_EQ(SuggestFormat(height.Bytes(), suggested, true), mmresult::NoError);
    EXPECT_EQ(std::vector(suggested.begin(), suggested.begin() + 40), height.Bytes());
    EXPECT_EQ(Open(Parsed(suggested), stereo), mmresult::NoError);

    // Channels without positions convert among themselves but do not mix.
    const WaveFormat ten = PcmWaveFormat(tags::Pcm, 10, 48000, 16);
    EXPECT_EQ(Text(ten), "48.000 kHz, 16 Bit, 10 Channels");
    // Ten channels without positions still change rate and sample type as long as the count stays
    // ten.
    EXPECT_EQ(Open(ten, PcmWaveFormat(tags::IeeeFloat, 10, 44100, 32)), mmresult::NoError);
    EXPECT_EQ(Open(ten, stereo), mmresult::AcmNotPossible);
    EXPECT_EQ(reason(ten, stereo),
              "The 10 channels of the audio have no speaker positions, so they cannot be mixed "
              "to stereo.");
    // Positions libswresample does not mix: a side speaker without its pair.
    const WaveFormat unpaired = Extensible(tags::Pcm, 10, 48000, 16, 0x3FF);
    EXPECT_EQ(Open(unpaired, stereo), mmresult::AcmNotPossible);
    EXPECT_EQ(reason(unpaired, PcmWaveFormat(tags::Pcm, 1, 48000, 16)),
              "The channel layout of the audio, 10 channels "
              "(FL+FR+FC+LFE+BL+BR+FLC+FRC+BC+SL), cannot be mixed to mono.");

    // Beyond 64 channels nothing converts, but the format is still described.
    const WaveFormat many = PcmWaveFormat(tags::Pcm, 65, 48000, 16);
    // 65 is one past the 64-channel limit. Even converting to the same format is refused, while
    // the 64-channel case below opens.
    EXPECT_EQ(Text(many), "48.000 kHz, 16 Bit, 65 Channels");
    EXPECT_EQ(Open(many, many), mmresult::AcmNotPossible);
    EXPECT_EQ(Open(many, stereo), mmresult::AcmNotPossible);
    EXPECT_EQ(reason(many, stereo), "The audio has 65 channels; at most 64 can be converted.");
    EXPECT_EQ(Open(PcmWaveFormat(tags::Pcm, 64, 48000, 16), PcmWaveFormat(tags::Pcm, 64, 8000, 8)),
              mmresult::NoError);
    // Other refusals have no reason to give.
    EXPECT_EQ(reason(PcmWaveFormat(tags::Pcm, 2, 44100, 12), stereo), "");
}

TEST(CodecFormats, CodecsConvertOnlyToAndFrom16BitPcmOfTheirRateAndChannels)
{
    // The two ASSERTs guard the assumption that index 1 of the IMA ADPCM list is 8 kHz stereo, and
    // they stop the test if the listing order changes.
    const WaveFormat ima =
        Parsed(Formats(tags::ImaAdpcm, FormatRestriction::All)[1].record);  // 8k stereo
    ASSERT_EQ(ima.samplesPerSec, 8000u);
    ASSERT_EQ(ima.channels, 2);
    EXPECT_EQ(Open(ima, PcmWaveFormat(tags::Pcm, 2, 8000, 16)), mmresult::NoError);
    // A codec pairs only with 16-bit PCM of its own rate and channel count. Changing the channels,
    // the rate or the bits is refused, and so is encoding from float or A-Law.
    EXPECT_EQ(Open(ima, PcmWaveFormat(tags::Pcm, 1, 8000, 16)), mmresult::AcmNotPossible);
    EXPECT_EQ(Open(ima, PcmWaveFormat(tags::Pcm, 2, 11025, 16)), mmresult::AcmNotPossible);
    EXPECT_EQ(Open(ima, PcmWaveFormat(tags::Pcm, 2, 8000, 8)), mmresult::AcmNotPossible);
    EXPECT_EQ(Open(PcmWaveFormat(tags::IeeeFloat, 2, 8000, 32), ima), mmresult::AcmNotPossible);
    EXPECT_EQ(Open(PcmWaveFormat(tags::ALaw, 2, 8000, 8), ima), mmresult::AcmNotPossible);
    // PCM changes of every kind go through the converter.
    EXPECT_EQ(
        Open(PcmWaveFormat(tags::Pcm, 1, 8000, 8), PcmWaveFormat(tags::IeeeFloat, 2, 96000, 32)),
        mmresult::NoError);
    std::unique_ptr<ConversionStream> stream;
    // The flag 0x100 is refused as invalid, and a 10-byte source record is refused as a bad
    // parameter.
    EXPECT_EQ(OpenStream(stream, ima.Bytes(), ima.Bytes(), 0x100), mmresult::InvalidFlag);
    EXPECT_EQ(OpenStream(stream, std::vector<std::uint8_t>(10), ima.Bytes(), 0),
              mmresult::InvalidParam);
}

TEST(CodecSuggestion, SuggestsThePcmOfACodecFormatAndKeepsPcmAsItIs)
{
    // Takes the last MP3 entry; the first case's expected PCM shows that it is 48 kHz stereo.
    const WaveFormat mp3 = Parsed(Formats(tags::MpegLayer3, FormatRestriction::All).back().record);
    struct Case {
        WaveFormat source;
        std::uint16_t tag;
        std::optional<WaveFormat> expected;
    };
    // A nullopt expectation means the suggestion must be refused. That covers GSM 6.10 from 44.1
    // kHz stereo, float from MP3, an unknown source tag, and ADPCM from zero channels.
    const std::vector<Case> cases = {
        {mp3, tags::Pcm, PcmWaveFormat(tags::Pcm, 2, 48000, 16)},
        {PcmWaveFormat(tags::Pcm, 1, 22050, 8), tags::Pcm, PcmWaveFormat(tags::Pcm, 1, 22050, 8)},
        {PcmWaveFormat(tags::IeeeFloat, 2, 96000, 32), tags::Pcm,
         PcmWaveFormat(tags::Pcm, 2, 96000, 16)},
        {PcmWaveFormat(tags::Pcm, 2, 48000, 24), tags::IeeeFloat,
         PcmWaveFormat(tags::IeeeFloat, 2, 48000, 32)},
        {Extensible(tags::Pcm, 2, 48000, 24, 3), tags::Pcm, PcmWaveFormat(tags::Pcm, 2, 48000, 24)},
        {PcmWaveFormat(tags::Pcm, 1, 8000, 16), tags::Gsm610,
         Parsed(Formats(tags::Gsm610, FormatRestriction::All)[0].record)},
        {PcmWaveFormat(tags::Pcm, 2, 44100, 16), tags::Gsm610, std::nullopt},
        {mp3, tags::IeeeFloat, std::nullopt},
        {PcmWaveFormat(0x1234, 2, 44100, 16), tags::Pcm, std::nullopt},
        {PcmWaveFormat(tags::Pcm, 0, 8000, 16), tags::ImaAdpcm, std::nullopt},
        {PcmWaveFormat(tags::Pcm, 0, 8000, 16), tags::MsAdpcm, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.source) + " to tag " + std::to_string(c.tag));
        // Fills the destination with 0xEE and writes the wanted tag into its first two bytes, so
        // that after a success the test can see the bytes past the record are untouched.
        std::vector<std::uint8_t> destination(512, 0xEE);
        WriteLe16(destination.data(), c.tag);
        const Result result = SuggestFormat(c.source.Bytes(), destination, true);
        if (!c.expected) {
            EXPECT_EQ(result, mmresult::AcmNotPossible);
            continue;
        }
        ASSERT_EQ(result, mmresult::NoError);
        EXPECT_EQ(Parsed(destination), *c.expected);
        EXPECT_EQ(destination[c.expected->RecordSize()], 0xEE) << "bytes after the record stay";
    }
    // Without a tag to keep, a codec format is suggested its PCM.
    std::vector<std::uint8_t> destination(512);
    // With false, the tag in the destination is not kept; the zero-filled buffer still receives
    // the PCM form of the MP3.
    ASSERT_EQ(SuggestFormat(mp3.Bytes(), destination, false), mmresult::NoError);
    EXPECT_EQ(Parsed(destination), PcmWaveFormat(tags::Pcm, 2, 48000, 16));
    std::vector<std::uint8_t> tooSmall(10);
    // A 10-byte destination is too small to hold any suggested record.
    EXPECT_EQ(SuggestFormat(mp3.Bytes(), tooSmall, false), mmresult::InvalidParam);
}

TEST(CodecSuggestion, SuggestsTheUsualCodecFormatForPcm)
{
    std::vector<std::uint8_t> destination(512);
    // Primes the MP3 tag; 44.1 kHz stereo 16-bit PCM is then suggested at 128 kBit/s.
    WriteLe16(destination.data(), tags::MpegLayer3);
    ASSERT_EQ(SuggestFormat(PcmWaveFormat(tags::Pcm, 2, 44100, 16).Bytes(), destination, true),
              mmresult::NoError);
    EXPECT_EQ(Text(Parsed(destination)), "128 kBit/s, 44.100 kHz, Stereo");
    WriteLe16(destination.data(), tags::ImaAdpcm);
    ASSERT_EQ(SuggestFormat(PcmWaveFormat(tags::Pcm, 2, 44100, 16).Bytes(), destination, true),
              mmresult::NoError);
    const WaveFormat ima = Parsed(destination);
    // Each 2048-byte IMA block carries 2041 samples, so the average byte rate is 44100 times 2048
    // divided by 2041, which is 44251 with integer division.
    EXPECT_EQ(ima.blockAlign, 2048);
    EXPECT_EQ(ReadLe16(ima.extra.data()), 2041);  // samples per block
    EXPECT_EQ(ima.avgBytesPerSec, 44100u * 2048 / 2041);
}
