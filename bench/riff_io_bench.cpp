// Writing and reading a large WAV file in 32 KiB blocks: our RIFF writer and reader (through a
// sub-stream window) side by side with libsndfile doing the same job on the same disk.
//
//   riff_io_bench [google-benchmark flags]       both, interleaved, with the ratios at the end
//   riff_io_bench JOB FILE                        one job as a whole process, for time -v
//     JOB: write-riff | write-sndfile | read-riff | read-sndfile
//
// VESK_BENCH_BYTES sets the amount of audio (default 1 GiB); VESK_BENCH_DIR the folder for the
// file (default: the current folder).

#include "bench/MedianRatio.h"
#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "platform/system/FileStream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every write and read moves blocks of this many bytes. The write loops send only whole blocks, so
// a byte count that is not a multiple of 32768 is rounded up to the next block. For example, 50000
// gives two blocks, which is 65536 bytes.
constexpr std::int64_t BlockSize = 32 * 1024;
constexpr int Rate = 48000;
constexpr int Channels = 2;

std::int64_t TotalBytes()
{
    const char* bytes = std::getenv("VESK_BENCH_BYTES");
    // When the variable is unset, the amount is 1 << 30 = 1073741824 bytes, which is 32768 blocks.
    // A value that atoll cannot read as a number gives 0, and then the write loops write nothing.
    return bytes ? std::atoll(bytes) : std::int64_t(1) << 30;
}

QString BenchFile(const char* name)
{
    // The folder falls back to the current directory only when the variable is unset.
    const QString dir = qEnvironmentVariable("VESK_BENCH_DIR", QDir::currentPath());
    return dir + "/" + name;
}

const std::vector<char>& Block()
{
    // The block is built once, on the first call. Both writers then send the same bytes, so the
    // two files hold identical audio data.
    static const std::vector<char> block = [] {
        std::vector<char> b(BlockSize);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 131 + (i >> 9));
        return b;
    }();
    return block;
}

void WriteRiff(const QString& path)
{
    platform::FileStream file(path, platform::FileStream::Mode::Create);
    TdeRIFFAudioWriter writer(file);
    // The format must be complete before the first WriteAudio, because the writer emits the header
    // with the first block. For 16-bit stereo at 48000 Hz, the block align is 2 × 2 = 4 and the
    // byte rate is 48000 × 4 = 192000.
    TdeWaveFormat& format = writer.GetFormat();
    format.SetChannels(Channels);
    format.SetSamplesPerSec(Rate);
    format.SetBitsPerSample(16);
    format.SetBlockAlign(Channels * 2);
    format.SetAvgBytesPerSec(Rate * Channels * 2);
    // The writer is declared after the file, so it is destroyed first and can finish the RIFF
    // header while the stream is still open.
    for (std::int64_t n = 0; n < TotalBytes(); n += BlockSize)
        writer.WriteAudio(Block().data(), BlockSize);
}

void WriteSndfile(const QString& path)
{
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = Channels;
    // This is the same 16-bit stereo PCM layout as WriteRiff. sf_write_raw takes the bytes
    // unchanged, so both files carry identical sample data.
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error(sf_strerror(nullptr));
    for (std::int64_t n = 0; n < TotalBytes(); n += BlockSize)
        sf_write_raw(file, Block().data(), BlockSize);
    sf_close(file);
}

std::int64_t ReadRiff(const QString& path)
{
    platform::FileStream file(path, platform::FileStream::Mode::OpenRead);
    TdeRIFFAudioReader reader(file);
    // The window covers exactly the current audio stream, so Read returns 0 at its end and the
    // loop stops. The unique_ptr is declared after the reader, so it deletes the window before the
    // reader is destroyed.
    std::unique_ptr<TdeSubStream> data(reader.CreateCurrentSubStream());
    std::vector<char> buffer(BlockSize);
    std::int64_t total = 0;
    while (const std::int64_t n = data->Read(buffer.data(), BlockSize))
        total += n;
    return total;
}

std::int64_t ReadSndfile(const QString& path)
{
    SF_INFO info{};
    // For reading, libsndfile fills the zeroed SF_INFO from the file header.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error(sf_strerror(nullptr));
    std::vector<char> buffer(BlockSize);
    std::int64_t total = 0;
    // sf_read_raw returns the count of data-chunk bytes it read, and 0 at the end of the data.
    while (const sf_count_t n = sf_read_raw(file, buffer.data(), BlockSize))
        total += n;
    sf_close(file);
    return total;
}

void BM_WriteRiff(benchmark::State& state)
{
    for (auto _ : state)
        WriteRiff(BenchFile("bench-riff.wav"));
    // Each repetition runs one iteration, so this records one full file size per timed pass.
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_WriteSndfile(benchmark::State& state)
{
    for (auto _ : state)
        WriteSndfile(BenchFile("bench-sndfile.wav"));
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_ReadRiff(benchmark::State& state)
{
    // The input file is written before the timed loop, so writing it costs no measured time. Both
    // read benchmarks use the same RIFF-written file.
    WriteRiff(BenchFile("bench-read.wav"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadRiff(BenchFile("bench-read.wav")));
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

void BM_ReadSndfile(benchmark::State& state)
{
    // The file is written again here, so this benchmark does not depend on BM_ReadRiff having run
    // first.
    WriteRiff(BenchFile("bench-read.wav"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSndfile(BenchFile("bench-read.wav")));
    state.SetBytesProcessed(state.iterations() * TotalBytes());
}

// One iteration per repetition means each measurement is one whole pass over the file. Real time
// is used so that time spent waiting on the disk is counted.
BENCHMARK(BM_WriteRiff)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WriteSndfile)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadRiff)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSndfile)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int RunJob(const std::string& job, const QString& path)
{
    // The process exit code is 0 on success, 1 when a reader returns a byte count other than
    // TotalBytes(), and 2 for an unknown job name.
    if (job == "write-riff")
        WriteRiff(path);
    else if (job == "write-sndfile")
        WriteSndfile(path);
    else if (job == "read-riff")
        return ReadRiff(path) == TotalBytes() ? 0 : 1;
    else if (job == "read-sndfile")
        return ReadSndfile(path) == TotalBytes() ? 0 : 1;
    else
        return 2;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly two arguments, with the first not starting with '-', select job mode.
    // Google-benchmark flags begin with "--", so they always take the benchmark path.
    if (argc == 3 && argv[1][0] != '-')
        return RunJob(argv[1], QString::fromLocal8Bit(argv[2]));

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("write", "BM_WriteRiff", "BM_WriteSndfile", "libsndfile");
    reporter.PrintRatio("read", "BM_ReadRiff", "BM_ReadSndfile", "libsndfile");
    // Only the benchmark path removes its files. A file written in job mode stays at the path it
    // was given.
    for (const char* name : {"bench-riff.wav", "bench-sndfile.wav", "bench-read.wav"})
        QFile::remove(BenchFile(name));
    benchmark::Shutdown();
    return 0;
}
