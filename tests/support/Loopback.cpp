/*
 * Supports the loopback tests with a reproducible signal, a recorder into memory and a player. The
 * signal is built once with a fixed seed. The player writes blocks to the output from its
 * OnAudioPlayed callback while the capture appends each recorded buffer. FindSignal then locates
 * the signal's start in the captured bytes by its right channel, and CompareWithSignal counts
 * frames that differ from there on.
 */
#include "tests/support/Loopback.h"

#include "tests/deaudio/TestFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace testsupport {

namespace {

std::int16_t Sample(const QByteArray& bytes, qsizetype index)
{
    std::int16_t value;
    // The index counts 16-bit samples, not bytes. memcpy reads them in native order without
    // needing alignment.
    std::memcpy(&value, bytes.constData() + index * 2, 2);
    return value;
}

}  // namespace

TdeWaveFormat Stereo48k()
{
    return PcmFormat(1, 2, LoopbackRate, 16);
}

LoopbackSignal::LoopbackSignal(int seconds) : frames(seconds * Rate)
{
    // All samples start at zero, which leaves the lead-in silent. One second holds (24000 + 48000)
    // × 2 = 144000 samples.
    samples.assign(std::size_t(LeadIn + frames) * 2, 0);
    // A fixed seed and a linear congruential step give the same right channel on every run. Its
    // upper 16 bits become each sample.
    std::uint32_t state = 12345;
    for (int i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * 997 * i / Rate;
        samples[std::size_t(LeadIn + i) * 2] =
            static_cast<std::int16_t>(std::lround(ToneAmplitude * std::sin(phase)));
        state = state * 1664525 + 1013904223;
        samples[std::size_t(LeadIn + i) * 2 + 1] = static_cast<std::int16_t>(state >> 16);
    }
}

QByteArray LoopbackSignal::Bytes() const
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
}

std::optional<int> FindSignal(const QByteArray& captured, const LoopbackSignal& signal)
{
    constexpr int Probe = 256;
    // Four bytes per stereo 16-bit frame; trailing partial frames are ignored.
    const int capturedFrames = int(captured.size() / 4);
    for (int at = 0; at + Probe <= capturedFrames; ++at) {
        int i = 0;
        // Only the right channel is compared, starting from the signal's first frame after the
        // lead-in. 256 pseudo-random values in a row rarely match by chance.
        while (i < Probe && Sample(captured, qsizetype(at + i) * 2 + 1) == signal.Right(i))
            ++i;
        if (i == Probe)
            return at;
    }
    return std::nullopt;
}

SignalComparison CompareWithSignal(const QByteArray& captured, int start,
                                   const LoopbackSignal& signal)
{
    SignalComparison result;
    const int capturedFrames = int(captured.size() / 4);
    for (int i = 0; i < signal.frames; ++i) {
        const qsizetype frame = start + i;
        // Frames past the end of the capture count as wrong, so a short capture shows how much is
        // missing.
        if (frame >= capturedFrames || Sample(captured, frame * 2) != signal.Left(i)
            || Sample(captured, frame * 2 + 1) != signal.Right(i)) {
            if (result.firstWrong < 0)
                result.firstWrong = i;
            ++result.wrong;
        }
    }
    return result;
}

LoopbackCapture::LoopbackCapture(const TdeWaveFormat& format, std::uint32_t bufferSize)
{
    input.SetFormat(format);
    input.SetBufferCount(16);
    input.SetBufferSize(bufferSize);
    // Buffers are appended in the order the callback delivers them.
    input.SetOnAudioRecorded([this](QObject*, const void* data, std::int32_t size) {
        bytes.append(static_cast<const char*>(data), size);
        ++buffers;
    });
}

std::int16_t LoopbackCapture::Sample(int index) const
{
    return testsupport::Sample(bytes, index);
}

int LoopbackCapture::Peak(int fromFrame) const
{
    int peak = 0;
    // Scans both channels; the int conversion lets abs handle -32768.
    for (int i = fromFrame * 2; i < Frames() * 2; ++i)
        peak = std::max(peak, std::abs(int(Sample(i))));
    return peak;
}

LoopbackPlayer::LoopbackPlayer(QByteArray data, const TdeWaveFormat& format, qsizetype blockSize)
    : bytes(std::move(data)),
      blockSize(blockSize)
{
    output.SetFormat(format);
    output.SetBufferCount(16);
    output.SetOnAudioPlayed([this](QObject*, const void*, std::int32_t) {
        // Each played block triggers the next write. Once the data is used up, only the callback
        // that leaves no buffer queued closes the output.
        if (position < bytes.size())
            FeedNext();
        else if (output.QueuedBuffers() == 0) {
            output.Close();
            finished = true;
        }
    });
}

void LoopbackPlayer::Start()
{
    output.Open();
    // `<=` writes BufferCount + 1 blocks at the open, or fewer when the data ends first.
    for (int i = 0; i <= output.BufferCount() && position < bytes.size(); ++i)
        FeedNext();
}

void LoopbackPlayer::FeedNext()
{
    // The last block is whatever remains, possibly shorter.
    const qsizetype size = std::min<qsizetype>(blockSize, bytes.size() - position);
    output.WriteData(bytes.constData() + position, std::int32_t(size));
    position += size;
}

}  // namespace testsupport
