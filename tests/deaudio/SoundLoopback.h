#pragma once

// Playing to and recording from the test server of ./test.sh, whose default output is the null
// sink "out" (48 kHz, 16-bit stereo) and whose default input is that sink's monitor, so what
// TdeAudioOut plays comes back through TdeAudioIn.

#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioOut.h"
#include "tests/deaudio/TestFormats.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

inline constexpr int LoopbackRate = 48000;
inline constexpr int LoopbackFrameBytes = 4;
// The recorder's buffers: a sixth of a second of 48 kHz stereo 16-bit.
inline constexpr std::uint32_t SixthOfASecond = LoopbackRate / 6 * LoopbackFrameBytes;

inline TdeWaveFormat Stereo48k()
{
    return PcmFormat(1, 2, LoopbackRate, 16);
}

// Records the default input into memory, with the recorder's settings unless told otherwise.
struct Capture {
    explicit Capture(const TdeWaveFormat& format = Stereo48k(),
                     std::uint32_t bufferSize = SixthOfASecond)
    {
        input.SetFormat(format);
        input.SetBufferCount(16);
        input.SetBufferSize(bufferSize);
        input.SetOnAudioRecorded([this](QObject*, const void* data, std::int32_t size) {
            bytes.append(static_cast<const char*>(data), size);
            ++buffers;
        });
    }
    // For 48 kHz stereo 16-bit captures:
    int Frames() const { return int(bytes.size() / LoopbackFrameBytes); }
    std::int16_t Left(int frame) const { return Sample(frame * 2); }
    std::int16_t Right(int frame) const { return Sample(frame * 2 + 1); }
    std::int16_t Sample(int index) const
    {
        std::int16_t value;
        std::memcpy(&value, bytes.constData() + qsizetype(index) * 2, 2);
        return value;
    }
    // The loudest sample from `frame` on.
    int Peak(int fromFrame) const
    {
        int peak = 0;
        for (int i = fromFrame * 2; i < Frames() * 2; ++i)
            peak = std::max(peak, std::abs(int(Sample(i))));
        return peak;
    }

    TdeAudioIn input{nullptr};
    QByteArray bytes;
    int buffers = 0;
};

// Plays bytes on the default output as the recorder does: BufferCount 16, the first 17 blocks
// written at the open, then one more for every block played; it closes itself in the
// OnAudioPlayed of the last outstanding block (QueuedBuffers 0).
struct Player {
    explicit Player(QByteArray data, const TdeWaveFormat& format = Stereo48k(),
                    qsizetype blockSize = SixthOfASecond)
        : bytes(std::move(data)),
          blockSize(blockSize)
    {
        output.SetFormat(format);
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
    void Start()
    {
        output.Open();
        for (int i = 0; i <= output.BufferCount() && position < bytes.size(); ++i)
            FeedNext();
    }
    void FeedNext()
    {
        const qsizetype size = std::min<qsizetype>(blockSize, bytes.size() - position);
        output.WriteData(bytes.constData() + position, std::int32_t(size));
        position += size;
    }

    TdeAudioOut output{nullptr};
    QByteArray bytes;
    qsizetype blockSize;
    qsizetype position = 0;
    bool finished = false;
};

}  // namespace testsupport
