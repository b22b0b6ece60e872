// Any byte string given to the library as a WAV file, as the recorder takes a file to convert:
// read, its format described, and its first blocks converted to PCM, either to the PCM form the
// codec service suggests for it or (when the input's last byte is odd) to 16-bit mono PCM at
// 22.05 kHz, which makes most conversions resample and mix. It converts, or is refused with one
// of the library's errors; anything else (a crash, a sanitizer report, a broken precondition, a
// leak, more memory than the limit, a hang) is a finding.

#include "deaudio/TdeAudioConvertor.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeSubStream.h"
#include "deaudio/deExceptions.h"
#include "platform/codecs/CodecService.h"
#include "platform/system/MemoryStream.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr int BlocksConverted = 4;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged audio makes FFmpeg's decoders complain on every block; the codec service sets
    // FFmpeg's log level when its drivers are first listed, so it is quietened after that.
    (void)platform::codecs::EnabledDrivers();
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool mixed = size > 0 && data[size - 1] % 2 != 0;
    platform::MemoryStream stream(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        TdeRIFFAudioReader reader(stream);
        const TdeWaveFormat& format = reader.GetFormat();
        (void)format.Description();
        TdeWaveFormat pcm;
        if (mixed) {
            pcm.SetChannels(1);
            pcm.SetSamplesPerSec(22050);
            pcm.SetBitsPerSample(16);
            pcm.SetBlockAlign(2);
            pcm.SetAvgBytesPerSec(44100);
        } else {
            pcm.AssignSuggestedPCM(format);
        }
        TdeAudioConvertor convertor;
        convertor.SetFormatIn(format);
        convertor.SetFormatOut(pcm);
        int blocks = 0;
        convertor.SetOnAudioConverted([&](QObject*, const void*, std::int32_t, bool& abort) {
            abort = ++blocks >= BlocksConverted;
        });
        convertor.Open();
        std::unique_ptr<TdeSubStream> audio(reader.CreateCurrentSubStream());
        convertor.ConvertStream(*audio);
    } catch (const EACMError&) {
    }
    return 0;
}
