/*
 * Shows a waterfall of spectra. Samples go to WaterfallSpectrum, which calls AddRow for each
 * completed frame. AddRow colours the frame's levels through a 256-entry lookup table into one row
 * of a ring image, moving the newest row one step back each time. The paint step draws the ring in
 * two pieces so the newest row lands at the top.
 */
#include "recorder/WaterfallOverlay.h"

#include <QPainter>

#include <cmath>

WaterfallOverlay::WaterfallOverlay(QWidget* parent)
    : QWidget(parent),
      rows_(WaterfallSpectrum::BinCount, History, QImage::Format_RGB32)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Entry i holds the colour of level i * 96 / 255, so entry 0 is level 0 and entry 255 is
    // MaximumLevel.
    for (std::size_t i = 0; i < colours_.size(); ++i)
        colours_[i] = WaterfallColour(float(i) * WaterfallSpectrum::MaximumLevel
                                      / float(colours_.size() - 1));
    rows_.fill(colours_[0]);
}

void WaterfallOverlay::AddSamples(std::span<const float> samples)
{
    spectrum_.Add(samples, [this](std::span<const float> levels) { AddRow(levels); });
}

void WaterfallOverlay::AddRow(std::span<const float> levels)
{
    // Steps backwards with wrap: from 0 the next row is 499, so the older rows follow at rising
    // indices.
    newest_ = (newest_ + History - 1) % History;
    auto* pixels = reinterpret_cast<QRgb*>(rows_.scanLine(newest_));
    const float toIndex = float(colours_.size() - 1) / WaterfallSpectrum::MaximumLevel;
    for (std::size_t bin = 0; bin < levels.size(); ++bin)
        pixels[bin] = colours_[std::size_t(std::lround(levels[bin] * toIndex))];
    latest_.assign(levels.begin(), levels.end());
    spectra_ = std::min(spectra_ + 1, History);
    if (isVisible())
        update();
}

double WaterfallOverlay::ColumnFrequency(int x) const
{
    // At 48000 Hz and width 1024, column 0 is 0.5 / 1024 * 24000, about 11.7 Hz.
    return (x + 0.5) / width() * sampleRate_ / 2;
}

void WaterfallOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Nearest-neighbour scaling: each spectrum stays a sharp band of its own colour.
    const double rowHeight = double(height()) / History;
    // Rows newest_ .. 499 fill the top; with newest_ = 498 rows 498 and 499 come first, then rows
    // 0 .. 497 are drawn below them.
    const int older = History - newest_;
    painter.drawImage(QRectF(0, 0, width(), older * rowHeight), rows_,
                      QRectF(0, newest_, rows_.width(), older));
    if (newest_ > 0)
        painter.drawImage(QRectF(0, older * rowHeight, width(), newest_ * rowHeight), rows_,
                          QRectF(0, 0, rows_.width(), newest_));
}
