// Any byte string given to the RIFF reader either parses, with a window that reads without
// running off its stream, or is refused with "Invalid file format.". Anything else (a crash, a
// broken precondition, a leak, a hang) is a finding.

#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeSubStream.h"
#include "deaudio/deExceptions.h"
#include "platform/system/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::MemoryStream stream(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        TdeRIFFAudioReader reader(stream);
        char buffer[1024];
        std::unique_ptr<TdeSubStream> window(reader.CreateCurrentSubStream());
        while (window->Read(buffer, sizeof buffer) > 0) {}
        window->Seek(-1, platform::SeekOrigin::End);
        reader.ReadData(buffer, sizeof buffer);
        (void)reader.GetFormat().ExtraSize();
    } catch (const EACMAudioReadError&) {
    }
    return 0;
}
