/*
 * Keeps a copy of the latest block of each channel and draws both channels on shared axes.
 * YMaximum scans every sample of both channels and XMaximum takes the longer block, so the
 * channels always share one scale. On each paint, Trace reduces a channel to its smallest and
 * largest sample per pixel column, in the reused trace_.
 */
#include "recorder/ScopeOverlay.h"

#include "platform/system/Exception.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor Background(0x20, 0x20, 0x20);
const std::array<QColor, ScopeOverlay::ChannelCount> ChannelColours = {QColor(0x00, 0xBB, 0x00),
                                                                       QColor(0x00, 0xBB, 0xBB)};

}  // namespace

ScopeOverlay::ScopeOverlay(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rect before drawing, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeOverlay::SetChannelData(int channel, std::span<const float> samples)
{
    PLATFORM_ASSERT(channel >= 0 && channel < ChannelCount);
    data_[std::size_t(channel)].assign(samples.begin(), samples.end());
    // A hidden scope still stores the block but skips the repaint.
    if (isVisible())
        update();
}

std::span<const float> ScopeOverlay::ChannelData(int channel) const
{
    PLATFORM_ASSERT(channel >= 0 && channel < ChannelCount);
    return data_[std::size_t(channel)];
}

double ScopeOverlay::YMaximum() const
{
    // The peak starts at YRange, so quiet signals are not stretched; a sample of -2500 widens the
    // axis to ±2500.
    double peak = YRange;
    for (const std::vector<float>& samples : data_)
        for (const float sample : samples)
            peak = std::max(peak, double(std::fabs(sample)));
    return peak;
}

int ScopeOverlay::XMaximum() const
{
    std::size_t longest = 0;
    for (const std::vector<float>& samples : data_)
        longest = std::max(longest, samples.size());
    // With no samples in either channel the axis keeps XRange.
    return longest > 0 ? int(longest) : XRange;
}

const QPolygonF& ScopeOverlay::Trace(int channel, double yMaximum)
{
    const std::vector<float>& samples = data_[std::size_t(channel)];
    // At least one column, so a zero width does not divide by zero.
    const int columns = std::max(width(), 1);
    const double xMaximum = XMaximum();
    const double middle = height() / 2.0;
    const double yScale = (height() / 2.0) / yMaximum;
    trace_.clear();
    std::size_t first = 0;
    for (int column = 0; column < columns && first < samples.size(); ++column) {
        const auto last =
            std::min(samples.size(), std::size_t(std::ceil((column + 1) * xMaximum / columns)));
        // When columns outnumber samples, some columns get no new sample and add no point.
        if (last <= first)
            continue;
        const auto [low, high] = std::minmax_element(samples.begin() + std::ptrdiff_t(first),
                                                     samples.begin() + std::ptrdiff_t(last));
        // Larger values higher up; the earlier extreme first, so the line keeps its direction.
        const bool risingHere = low < high;
        const float a = risingHere ? *low : *high;
        const float b = risingHere ? *high : *low;
        trace_ << QPointF(column, middle - a * yScale);
        // A flat column, where the smallest and largest sample are equal, adds a single point.
        if (a != b)
            trace_ << QPointF(column, middle - b * yScale);
        first = last;
    }
    return trace_;
}

void ScopeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    const double yMaximum = YMaximum();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        painter.setPen(QPen(ChannelColours[std::size_t(channel)], 1));
        painter.drawPolyline(Trace(channel, yMaximum));
    }
}
