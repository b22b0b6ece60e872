#pragma once

#include "recorder/RecorderMode.h"

#include <QColor>
#include <QString>

#include <cstdint>

// The recorder's status line: its texts and the colours that tell the mode.
namespace status {

inline const QColor Grey{0xA0, 0xA0, 0xA0};    // stopped, saved, completed
inline const QColor Red{0xDD, 0x00, 0x00};     // recording
inline const QColor Green{0x00, 0xDD, 0x00};   // playing
inline const QColor Yellow{0xDD, 0xDD, 0x00};  // monitoring levels
inline const QColor White{0xFF, 0xFF, 0xFF};   // converting

// The playing time's unit in bytes of the data stream, whatever the file's format.
inline constexpr double PlayingUnit = 176398;

struct Line {
    QString text;
    QColor colour;
};

// What the status line shows in each mode.
struct Situation {
    TRecorderMode mode = rmStopped;
    std::int64_t elapsedMilliseconds = 0;  // since the capture or playback started
    bool inputActive = false;              // false while a recording is paused
    std::int64_t playPosition = 0;         // bytes of the playback data stream
    std::int64_t playSize = 0;
    bool outputPaused = false;
};

// Minutes and seconds of a duration, "nn:ss"; whole hours are dropped, so it wraps at 60:00.
QString Elapsed(std::int64_t milliseconds);

// "playing P.Ts": position and size each in PlayingUnit, rounded half to even.
QString Playing(std::int64_t position, std::int64_t size);

Line For(const Situation& situation);

}  // namespace status
