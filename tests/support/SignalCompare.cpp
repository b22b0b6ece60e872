/*
 * Produces a test signal as 16-bit PCM and compares a decoded copy with it. MatchSignals tries
 * each lag up to maxLag on a short window and keeps the one with the best normalised correlation.
 * At that lag it measures correlation and signal-to-noise ratio again over the whole overlap, with
 * margin frames left out at both ends.
 */
#include "tests/support/SignalCompare.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace testsupport {

QByteArray SweepPcm16(int sampleRate, int channels, std::int64_t frames)
{
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(pcm.data());
    const double low = 200;
    const double high = sampleRate / 5.0;
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // Time within the current one-second sweep; the phase grows with the integral of
            // the frequency, which rises linearly from `low` to `high`.
            const double t = std::fmod(double(i) / sampleRate + 0.25 * c, 1.0);
            const double phase = 2 * M_PI * (low * t + (high - low) * t * t / 2);
            // An amplitude of 11000 against a full scale of 32767 keeps the rounded samples well
            // inside the qint16 range.
            qToLittleEndian<qint16>(static_cast<qint16>(std::lround(11000 * std::sin(phase))), out);
            out += 2;
        }
    return pcm;
}

std::vector<std::int16_t> Samples16(const QByteArray& pcm)
{
    // An odd trailing byte is ignored.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(pcm.size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    return samples;
}

namespace {

struct Overlap {
    std::int64_t first = 0;  // first compared frame of `expected`
    std::int64_t frames = 0;
};

Overlap Compared(std::int64_t expectedFrames, std::int64_t actualFrames, int lag, int margin)
{
    // The overlap ends where either signal runs out once actual is shifted by lag, and margin more
    // frames are cut from that end. For example, 10000 and 10100 frames at lag 300 with margin
    // 2048 give an end of 7752 and 5704 frames starting at frame 2048.
    const std::int64_t end = std::min(expectedFrames, actualFrames - lag) - margin;
    return {margin, std::max<std::int64_t>(0, end - margin)};
}

double Correlation(const std::vector<std::int16_t>& expected,
                   const std::vector<std::int16_t>& actual, int channels, int lag, Overlap part)
{
    double xy = 0, xx = 0, yy = 0;
    const std::int64_t begin = part.first * channels;
    const std::int64_t end = (part.first + part.frames) * channels;
    const std::int64_t shift = std::int64_t(lag) * channels;
    for (std::int64_t i = begin; i < end; ++i) {
        const double x = expected[i];
        const double y = actual[i + shift];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    // A silent side gives 0 instead of dividing by zero.
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

}  // namespace

SignalMatch MatchSignals(const std::vector<std::int16_t>& expected,
                         const std::vector<std::int16_t>& actual, int channels, int maxLag,
                         int margin)
{
    const std::int64_t expectedFrames = std::int64_t(expected.size()) / channels;
    const std::int64_t actualFrames = std::int64_t(actual.size()) / channels;
    SignalMatch best;
    // This starting value is below any possible correlation, so the first lag tried always becomes
    // the best.
    best.correlation = -2;
    // The lag is found on a window of 4096 frames, the match measured over the whole overlap.
    for (int lag = 0; lag <= maxLag; ++lag) {
        Overlap window = Compared(expectedFrames, actualFrames, lag, margin);
        // A larger lag only shortens the overlap, so the search stops at the first lag that leaves
        // none.
        if (window.frames <= 0)
            break;
        window.frames = std::min<std::int64_t>(window.frames, 4096);
        const double c = Correlation(expected, actual, channels, lag, window);
        if (c > best.correlation) {
            best.correlation = c;
            best.lag = lag;
        }
    }
    const Overlap part = Compared(expectedFrames, actualFrames, best.lag, margin);
    // With no overlap even at lag 0, every field stays zero.
    if (part.frames <= 0)
        return {};
    best.correlation = Correlation(expected, actual, channels, best.lag, part);
    double signal = 0, noise = 0;
    const std::int64_t shift = std::int64_t(best.lag) * channels;
    for (std::int64_t i = part.first * channels; i < (part.first + part.frames) * channels; ++i) {
        const double x = expected[i];
        const double d = x - actual[i + shift];
        signal += x * x;
        noise += d * d;
    }
    // Identical signals have no noise, so they report 200 dB rather than infinity.
    best.snrDb = noise > 0 ? 10 * std::log10(signal / noise) : 200;
    return best;
}

}  // namespace testsupport
