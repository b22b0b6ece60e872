#pragma once

#include "deaudio/TdeAudioIn.h"
#include "deaudio/TdeAudioOut.h"
#include "deaudio/TdeWaveFormat.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// Loopback tests on the test sound server, whose default output is the null sink "out" (48 kHz,
// 16-bit) and whose default input is that sink's monitor: what is played comes back sample for
// sample.
namespace testsupport {

inline constexpr int LoopbackRate = 48000;
inline constexpr int LoopbackFrameBytes = 4;
// The recorder's buffers: a sixth of a second of 48 kHz stereo 16-bit.
inline constexpr std::uint32_t SixthOfASecond = LoopbackRate / 6 * LoopbackFrameBytes;

TdeWaveFormat Stereo48k();

// What the loopback tests play, 48 kHz 16-bit stereo: a 997 Hz tone at -6 dBFS on the left; on
// the right a pseudo-random sequence that marks every frame, so that a capture can be matched
// frame by frame (a gap or a repeat breaks the match). Half a second of silence goes first: a
// stream that starts makes the server re-render what its monitor may already have sent, which
// can cost the first milliseconds of a capture.
struct LoopbackSignal {
    static constexpr int Rate = LoopbackRate;
    static constexpr int LeadIn = Rate / 2;
    static constexpr int ToneAmplitude = 16384;

    explicit LoopbackSignal(int seconds);
    QByteArray Bytes() const;
    std::int16_t Left(int frame) const { return samples[std::size_t(LeadIn + frame) * 2]; }
    std::int16_t Right(int frame) const { return samples[std::size_t(LeadIn + frame) * 2 + 1]; }

    int frames;  // after the lead-in
    std::vector<std::int16_t> samples;
};

// Where the signal's first frames stand in `captured` (interleaved 16-bit stereo), matched
// exactly (the test server neither resamples nor changes the level).
std::optional<int> FindSignal(const QByteArray& captured, const LoopbackSignal& signal);

// Frames of `captured` from `start` on that differ from the signal, over the signal's length.
struct SignalComparison {
    int wrong = 0;
    int firstWrong = -1;
};
SignalComparison CompareWithSignal(const QByteArray& captured, int start,
                                   const LoopbackSignal& signal);

// Records the default input into memory, with the recorder's settings unless told otherwise.
struct LoopbackCapture {
    explicit LoopbackCapture(const TdeWaveFormat& format = Stereo48k(),
                             std::uint32_t bufferSize = SixthOfASecond);
    // For 48 kHz stereo 16-bit captures:
    int Frames() const { return int(bytes.size() / LoopbackFrameBytes); }
    std::int16_t Left(int frame) const { return Sample(frame * 2); }
    std::int16_t Right(int frame) const { return Sample(frame * 2 + 1); }
    std::int16_t Sample(int index) const;
    // The loudest sample from `frame` on.
    int Peak(int fromFrame) const;

    TdeAudioIn input{nullptr};
    QByteArray bytes;
    int buffers = 0;
};

// Plays bytes on the default output as the recorder does: BufferCount 16, blocks of a sixth of a
// second of 48 kHz 16-bit stereo unless told otherwise, the first 17 written at the open, then
// one more for every block played; it closes itself in the OnAudioPlayed of the last outstanding
// block (QueuedBuffers 0).
struct LoopbackPlayer {
    explicit LoopbackPlayer(QByteArray data, const TdeWaveFormat& format = Stereo48k(),
                            qsizetype blockSize = SixthOfASecond);
    void Start();
    void FeedNext();

    TdeAudioOut output{nullptr};
    QByteArray bytes;
    qsizetype blockSize;
    qsizetype position = 0;
    bool finished = false;
};

}  // namespace testsupport
