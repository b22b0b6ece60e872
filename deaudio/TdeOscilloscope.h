#pragma once

#include "deaudio/TdeAudioControl.h"

#include <QPen>
#include <QPolygon>

#include <cstdint>
#include <span>

class TdeAudioControlSource;

enum TOscilloscopeLayout : std::uint8_t {
    olLeftRight,     // left channel in the left half, right channel in the right half
    olTopBottom,     // left channel in the upper half, right channel in the lower half
    olLeftChannel,   // the left channel over the whole control
    olRightChannel,  // the right channel over the whole control
    olOverlay,       // both over the whole control, the right one drawn last
};

enum TOscilloscopeOrientation : std::uint8_t {
    ooHorizontal,  // time runs to the right; positive samples below the centre line
    ooVertical,    // time runs downwards; positive samples right of the centre line
};

// The waveform of the last buffer of a control source, one or both channels, as NumberOfPoints
// points joined by lines, spread over the channel's rectangle from its first edge to its far edge.
// Nothing is drawn but the background while there is no source or its last buffer was empty.
// The settings are protected here and public in TdeOscilloscope.
class TdeCustomOscilloscope : public TdeAudioControl {
public:
    explicit TdeCustomOscilloscope(QWidget* parent = nullptr);

protected:
    // The observed control source (none allowed). Raises as TdeAudioObserver::SetAudioSource does.
    TdeAudioControlSource* AudioControlSource() const;
    void SetAudioControlSource(TdeAudioControlSource* source);

    TOscilloscopeLayout Layout() const { return layout_; }
    void SetLayout(TOscilloscopeLayout value);
    // At least 10; a smaller value raises EOscilloscopeError "Invalid number of points." and the
    // old value stays.
    std::int32_t NumberOfPoints() const { return numberOfPoints_; }
    void SetNumberOfPoints(std::int32_t value);
    TOscilloscopeOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOscilloscopeOrientation value);
    // The pens of the two channels; the setters copy the pen. Initially width 1, solid, black.
    const QPen& PenLeft() const { return penLeft_; }
    void SetPenLeft(const QPen& pen);
    const QPen& PenRight() const { return penRight_; }
    void SetPenRight(const QPen& pen);

    // Draws `samples` (at least one) in `rect` with `pen` on Canvas(), while painting. Point k
    // takes sample trunc(k * F / NumberOfPoints), F = samples.size(), and lies at the k-th of
    // NumberOfPoints even steps from the rectangle's first edge (left, or top when vertical) to its
    // far edge (left + width, or top + height), rounded half to even; full scale lies half the
    // rectangle's height (width when vertical) from its centre.
    virtual void DrawChannel(std::span<const std::int16_t> samples, const QRect& rect,
                             const QPen& pen);
    void Paint() override;

private:
    TOscilloscopeLayout layout_ = olTopBottom;
    std::int32_t numberOfPoints_ = 200;
    TOscilloscopeOrientation orientation_ = ooHorizontal;
    QPen penLeft_{Qt::black, 1, Qt::SolidLine};
    QPen penRight_{penLeft_};
    QPolygon points_;  // reused by every drawing
};

// The oscilloscope with its settings published.
class TdeOscilloscope : public TdeCustomOscilloscope {
public:
    using TdeCustomOscilloscope::TdeCustomOscilloscope;

    using TdeCustomOscilloscope::AudioControlSource;
    using TdeCustomOscilloscope::Layout;
    using TdeCustomOscilloscope::NumberOfPoints;
    using TdeCustomOscilloscope::Orientation;
    using TdeCustomOscilloscope::PenLeft;
    using TdeCustomOscilloscope::PenRight;
    using TdeCustomOscilloscope::SetAudioControlSource;
    using TdeCustomOscilloscope::SetLayout;
    using TdeCustomOscilloscope::SetNumberOfPoints;
    using TdeCustomOscilloscope::SetOrientation;
    using TdeCustomOscilloscope::SetPenLeft;
    using TdeCustomOscilloscope::SetPenRight;
};
