#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace testsupport {

// A signal without period, so that a codec's delay can be found by correlation: a sweep from
// 200 Hz up to a fifth of the rate over each second, at about a third of full scale, with the
// second channel a quarter of a second ahead of the first. Interleaved 16-bit little-endian PCM.
QByteArray SweepPcm16(int sampleRate, int channels, std::int64_t frames);

// The samples of interleaved 16-bit little-endian PCM.
std::vector<std::int16_t> Samples16(const QByteArray& pcm);

// How well a decoded signal matches the original once the codec's delay is taken out.
struct SignalMatch {
    int lag = 0;             // frames by which `actual` trails `expected`
    double correlation = 0;  // normalised, over the compared part
    double snrDb = 0;        // signal-to-noise ratio of `actual` against `expected`
};

// Finds the lag (0 to maxLag frames) at which `actual` best matches `expected` and measures the
// match there, leaving out `margin` frames at both ends of the overlap (filter edges, codec
// start-up). Both are channel-interleaved with the same channel count.
SignalMatch MatchSignals(const std::vector<std::int16_t>& expected,
                         const std::vector<std::int16_t>& actual, int channels, int maxLag,
                         int margin = 2048);

}  // namespace testsupport
