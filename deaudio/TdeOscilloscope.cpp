#include "deaudio/TdeOscilloscope.h"

#include "deaudio/TdeAudioControlSource.h"
#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "platform/system/Exception.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TdeCustomOscilloscope::TdeCustomOscilloscope(QWidget* parent) : TdeAudioControl(parent) {}

TdeAudioControlSource* TdeCustomOscilloscope::AudioControlSource() const
{
    return dynamic_cast<TdeAudioControlSource*>(AudioObserver().AudioSource());
}

void TdeCustomOscilloscope::SetAudioControlSource(TdeAudioControlSource* source)
{
    AudioObserver().SetAudioSource(source);
}

void TdeCustomOscilloscope::SetLayout(TOscilloscopeLayout value)
{
    layout_ = value;
    update();
}

void TdeCustomOscilloscope::SetNumberOfPoints(std::int32_t value)
{
    if (value < 10)
        throw EOscilloscopeError(SInvalidNumberOfPoints);
    numberOfPoints_ = value;
    update();
}

void TdeCustomOscilloscope::SetOrientation(TOscilloscopeOrientation value)
{
    orientation_ = value;
    update();
}

void TdeCustomOscilloscope::SetPenLeft(const QPen& pen)
{
    penLeft_ = pen;
    update();
}

void TdeCustomOscilloscope::SetPenRight(const QPen& pen)
{
    penRight_ = pen;
    update();
}

void TdeCustomOscilloscope::Paint()
{
    TdeAudioControl::Paint();
    const TdeAudioControlSource* source = AudioControlSource();
    if (source == nullptr || source->FrameCount() == 0)
        return;
    const int w = width();
    const int h = height();
    const QRect whole(0, 0, w, h);
    switch (layout_) {
    case olLeftRight:
        DrawChannel(source->LeftData(), QRect(0, 0, w / 2, h), penLeft_);
        DrawChannel(source->RightData(), QRect(w / 2, 0, w - w / 2, h), penRight_);
        break;
    case olTopBottom:
        DrawChannel(source->LeftData(), QRect(0, 0, w, h / 2), penLeft_);
        DrawChannel(source->RightData(), QRect(0, h / 2, w, h - h / 2), penRight_);
        break;
    case olLeftChannel: DrawChannel(source->LeftData(), whole, penLeft_); break;
    case olRightChannel: DrawChannel(source->RightData(), whole, penRight_); break;
    case olOverlay:
        DrawChannel(source->LeftData(), whole, penLeft_);
        DrawChannel(source->RightData(), whole, penRight_);
        break;
    }
}

void TdeCustomOscilloscope::DrawChannel(std::span<const std::int16_t> samples, const QRect& rect,
                                        const QPen& pen)
{
    PLATFORM_ASSERT(!samples.empty() && Canvas() != nullptr);
    const std::int32_t points = numberOfPoints_;
    // The sample index is a running sum in extended precision: its rounding error stays far
    // below one sample, so point k takes sample trunc(k * F / N).
    const long double step = static_cast<long double>(samples.size()) / points;
    long double index = 0;

    const bool horizontal = orientation_ == ooHorizontal;
    const int first = horizontal ? rect.x() : rect.y();
    const int far = horizontal ? rect.x() + rect.width() : rect.y() + rect.height();
    const int low = horizontal ? rect.y() : rect.x();
    const int high = horizontal ? rect.y() + rect.height() : rect.x() + rect.width();
    const int half = (high - low) / 2;
    const int mid = low + half;
    const long double delta = static_cast<long double>(far - first) / (points - 1);
    long double along = first;

    // The product is exact in int; the division by a power of two is exact in double; lrint
    // rounds halves to even in the default rounding mode.
    const auto across = [&](std::int16_t sample) {
        return mid + static_cast<int>(std::lrint(sample * half / 32768.0));
    };
    // A point by its position along the time axis and across it.
    const auto point = [horizontal](int time, int level) {
        return horizontal ? QPoint(time, level) : QPoint(level, time);
    };

    points_.resize(points);
    points_[0] = point(first, across(samples[0]));
    for (std::int32_t k = 1; k < points; ++k) {
        along += delta;
        index += step;
        // The sum stays below samples.size() by about F / N; the bound guards odd rounding.
        const auto i = std::min(static_cast<std::size_t>(index), samples.size() - 1);
        points_[k] = point(static_cast<int>(std::lrint(along)), across(samples[i]));
    }
    Canvas()->setPen(pen);
    Canvas()->drawPolyline(points_);
}
