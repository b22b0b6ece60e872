// The device components' cost as whole processes, to be timed side by side with the sound
// server's own tools doing the same job (bench/audio_io_compare.sh runs both):
//
//   audio_io_bench capture SECONDS   records the default input for SECONDS with the recorder's
//                                    settings (48 kHz stereo 16-bit, 16 buffers of 1/6 s) through
//                                    TdeAudioIn and writes the raw audio to standard output, as
//                                    parec does; prints the overruns to standard error
//   audio_io_bench play FILE.wav     plays a WAV file on the default output through TdeAudioOut as
//                                    the recorder does (BufferCount 16, blocks of 1/6 s fed from
//                                    OnAudioPlayed, done when QueuedBuffers reads 0), as paplay
//                                    does

#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioOut.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeSubStream.h"
#include "platform/system/Exception.h"
#include "platform/system/FileStream.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

int Capture(int seconds)
{
    TdeAudioIn input(nullptr);
    TdeWaveFormat format;
    format.SetChannels(2);
    format.SetSamplesPerSec(48000);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(4);
    format.SetAvgBytesPerSec(192000);
    input.SetFormat(format);
    input.SetBufferCount(16);
    input.SetBufferSize(192000 / 6);
    input.SetOnAudioRecorded([](QObject*, const void* data, std::int32_t size) {
        std::fwrite(data, 1, std::size_t(size), stdout);
    });
    input.Open();
    QTimer::singleShot(seconds * 1000, [&] {
        const std::uint64_t overruns = input.Overruns();
        input.Close();
        std::fprintf(stderr, "overruns: %llu\n", static_cast<unsigned long long>(overruns));
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

int Play(const char* path)
{
    platform::FileStream file(QString::fromLocal8Bit(path), platform::FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(file);
    std::unique_ptr<TdeSubStream> data(reader.CreateCurrentSubStream());
    TdeAudioOut output(nullptr);
    output.SetFormat(reader.GetFormat());
    output.SetBufferCount(16);
    const std::uint32_t blockAlign = std::max<std::uint32_t>(reader.GetFormat().BlockAlign(), 1);
    const std::uint32_t chunk = reader.GetFormat().AvgBytesPerSec() / 6 / blockAlign * blockAlign;
    std::vector<char> buffer(std::max<std::uint32_t>(chunk, blockAlign));
    bool exhausted = false;
    const auto feedNext = [&] {
        const std::int64_t read = data->Read(buffer.data(), std::int64_t(buffer.size()));
        if (read <= 0)
            exhausted = true;
        else
            output.WriteData(buffer.data(), std::int32_t(read));
    };
    output.SetOnAudioPlayed([&](QObject*, const void*, std::int32_t) {
        if (!exhausted)
            feedNext();
        if (exhausted && output.QueuedBuffers() == 0) {
            output.Close();
            QCoreApplication::quit();
        }
    });
    output.Open();
    for (int i = 0; i <= output.BufferCount() && !exhausted; ++i)
        feedNext();
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::string job = argc >= 3 ? argv[1] : "";
    try {
        if (job == "capture")
            return Capture(std::atoi(argv[2]));
        if (job == "play")
            return Play(argv[2]);
    } catch (const platform::Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s capture SECONDS | play FILE.wav\n", argv[0]);
    return 2;
}
