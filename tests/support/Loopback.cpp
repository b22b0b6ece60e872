#include "tests/support/Loopback.h"

#include "tests/deaudio/TestFormats.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace testsupport {

namespace {

constexpr qsizetype SixthOfASecond = LoopbackSignal::Rate / 6 * 4;

std::int16_t Sample(const QByteArray& bytes, qsizetype index)
{
    std::int16_t value;
    std::memcpy(&value, bytes.constData() + index * 2, 2);
    return value;
}

}  // namespace

LoopbackSignal::LoopbackSignal(int seconds) : frames(seconds * Rate)
{
    samples.assign(std::size_t(LeadIn + frames) * 2, 0);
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
    const int capturedFrames = int(captured.size() / 4);
    for (int at = 0; at + Probe <= capturedFrames; ++at) {
        int i = 0;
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
        if (frame >= capturedFrames || Sample(captured, frame * 2) != signal.Left(i)
            || Sample(captured, frame * 2 + 1) != signal.Right(i)) {
            if (result.firstWrong < 0)
                result.firstWrong = i;
            ++result.wrong;
        }
    }
    return result;
}

LoopbackPlayer::LoopbackPlayer(QByteArray data) : bytes(std::move(data))
{
    output.SetFormat(PcmFormat(1, 2, LoopbackSignal::Rate, 16));
    output.SetBufferCount(16);
    output.SetOnAudioPlayed([this](QObject*, const void*, std::int32_t) {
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
    for (int i = 0; i <= output.BufferCount() && position < bytes.size(); ++i)
        FeedNext();
}

void LoopbackPlayer::FeedNext()
{
    const qsizetype size = std::min<qsizetype>(SixthOfASecond, bytes.size() - position);
    output.WriteData(bytes.constData() + position, std::int32_t(size));
    position += size;
}

}  // namespace testsupport
