/*
 * Builds the status line's text and colour from a Situation: For picks by mode and uses Elapsed
 * while recording and Playing while playing.
 */
#include "recorder/RecorderStatus.h"

#include <cmath>

namespace status {

QString Elapsed(std::int64_t milliseconds)
{
    // Negative durations count as zero. For example 3,725,000 ms gives 3725 s, 62 minutes and 5
    // seconds, and so "02:05".
    const std::int64_t seconds = std::max<std::int64_t>(milliseconds, 0) / 1000;
    return QString("%1:%2")
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

QString Playing(std::int64_t position, std::int64_t size)
{
    // nearbyint rounds half to even in the default rounding mode.
    const auto units = [](std::int64_t bytes) {
        return static_cast<long long>(std::nearbyint(static_cast<double>(bytes) / PlayingUnit));
    };
    return QString("playing %1.%2s").arg(units(position)).arg(units(size));
}

Line For(const Situation& s)
{
    switch (s.mode) {
    case rmStopped: return {"stopped", Grey};
    case rmCapturing:
        return {s.inputActive ? "recording " + Elapsed(s.elapsedMilliseconds) : "paused", Red};
    case rmPlaying: return {s.outputPaused ? "paused" : Playing(s.playPosition, s.playSize), Green};
    // Converting leaves the line empty, in grey.
    case rmConverting: return {"", Grey};
    }
    return {"", Grey};
}

}  // namespace status
