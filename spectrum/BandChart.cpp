/*
 * Draws a band chart widget from a list of points that Clear and Add replace, each scheduling a
 * repaint. Painting uses two caches: a pixmap of grid and labels, and a full-height gradient bar
 * for each colour. Each bar copies from its cached strip the part between value 0 and its own
 * value. A resize discards both caches, because the plot area, and with it every pixel position,
 * depends on the widget's size.
 */
#include "spectrum/BandChart.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

const QColor ChartBackground(0x20, 0x20, 0x20);
const QColor Grid(0x00, 0x44, 0x44);
const QColor LabelColour(0x80, 0x80, 0x80);
constexpr double ValueMax = 40;
constexpr double BandMax = 9;
constexpr double ValueStep = 5;
constexpr double BarWidth = 0.7;  // of the space between two bands
constexpr int LabelWidth = 16;
constexpr int LabelHeight = 12;

}  // namespace

BandChart::BandChart(QWidget* parent, Style style) : QWidget(parent), style_(std::move(style))
{
    // The pattern's background would hide the gradient: only its lines are laid over the bars.
    if (!style_.barPattern.isNull()) {
        // An RGB pattern cannot hold transparency, so it is converted to a format with alpha
        // first.
        style_.barPattern = style_.barPattern.convertToFormat(QImage::Format_ARGB32);
        // Only pixels exactly equal to ChartBackground become transparent, so a pattern must be
        // painted on that colour for its background to drop out.
        for (int y = 0; y < style_.barPattern.height(); ++y)
            for (int x = 0; x < style_.barPattern.width(); ++x)
                if (style_.barPattern.pixelColor(x, y) == ChartBackground)
                    style_.barPattern.setPixelColor(x, y, Qt::transparent);
    }
    QFont labels("Trebuchet MS");
    labels.setPixelSize(8);
    setFont(labels);
}

void BandChart::Clear()
{
    points_.clear();
    update();
}

void BandChart::Add(double x, std::optional<double> y, const QColor& colour)
{
    points_.push_back({x, y, colour});
    update();
}

QRect BandChart::PlotArea() const
{
    // Margins of 2 % on the left and 1 % on the right, beside the axis labels.
    const int left = width() * 2 / 100 + LabelWidth;
    const int right = width() - width() / 100 - 1;
    // Upright charts keep half a label above the plot for the label of 40. Inverted charts put 40
    // at the bottom and keep that half label below, above the band labels.
    const int top = style_.inverted ? 0 : LabelHeight / 2;
    const int bottom = height() - LabelHeight - (style_.inverted ? LabelHeight / 2 : 0);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int BandChart::ValueToPixel(double value) const
{
    const QRect area = PlotArea();
    const double fraction = value / ValueMax;
    // With a plot 200 pixels high, value 20 lands 100 pixels from the zero edge: above it when
    // upright, below it when inverted.
    return style_.inverted ? area.top() + qRound(fraction * area.height())
                           : area.bottom() - qRound(fraction * area.height());
}

void BandChart::resizeEvent(QResizeEvent*)
{
    // The next paint rebuilds the axes, and each colour's bar on first use, at the new size.
    axes_ = QPixmap();
    fullBars_.clear();
}

int BandChart::BandToPixel(double band) const
{
    const QRect area = PlotArea();
    // Band 4.5 lands at the middle of the plot's width; the band labels and bar edges are placed
    // with this.
    return area.left() + qRound(band / BandMax * area.width());
}

void BandChart::DrawAxes()
{
    axes_ = QPixmap(size());
    axes_.fill(ChartBackground);
    QPainter p(&axes_);
    p.setFont(font());
    const QRect area = PlotArea();
    p.setPen(Grid);
    // Nine horizontal lines, for 0, 5, ..., 40, and then ten vertical ones for bands 0 .. 9.
    for (double v = 0; v <= ValueMax; v += ValueStep)
        p.drawLine(area.left(), ValueToPixel(v), area.right(), ValueToPixel(v));
    for (int b = 0; b <= BandMax; ++b)
        p.drawLine(BandToPixel(b), area.top(), BandToPixel(b), area.bottom());

    p.setPen(LabelColour);
    for (double v = 0; v <= ValueMax; v += ValueStep)
        p.drawText(QRect(0, ValueToPixel(v) - LabelHeight / 2, area.left() - 2, LabelHeight),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    for (int b = 0; b <= BandMax; ++b)
        p.drawText(QRect(BandToPixel(b) - 10, area.bottom() + 1, 20, LabelHeight), Qt::AlignCenter,
                   QString::number(b));
}

const QPixmap& BandChart::FullBar(const QColor& colour)
{
    // Searched by RGB value; the returned reference must be used before the next call, because
    // emplace_back can move the stored pixmaps.
    for (const auto& [rgb, bar] : fullBars_)
        if (rgb == colour.rgb())
            return bar;
    const QRect area = PlotArea();
    // The bar spans 0.7 of a band step, plus one pixel so both end columns are included.
    const int width = BandToPixel(BarWidth) - BandToPixel(0) + 1;
    // The bar is as tall as the widget, so a bar's widget rows can serve directly as source rows
    // when it is copied.
    QPixmap bar(width, height());
    bar.fill(ChartBackground);
    QPainter p(&bar);
    // The gradient runs from the pixel of value 0 to that of 40, so on inverted charts it runs
    // downwards.
    QLinearGradient gradient(0, ValueToPixel(0), 0, ValueToPixel(ValueMax));
    gradient.setColorAt(0, style_.gradientStart);
    gradient.setColorAt(1, colour);
    p.fillRect(QRect(0, area.top(), width, area.height() + 1), gradient);
    if (!style_.barPattern.isNull())
        p.fillRect(QRect(0, area.top(), width, area.height() + 1), QBrush(style_.barPattern));
    fullBars_.emplace_back(colour.rgb(), bar);
    return fullBars_.back().second;
}

void BandChart::paintEvent(QPaintEvent*)
{
    if (axes_.isNull())
        DrawAxes();
    QPainter p(this);
    p.drawPixmap(0, 0, axes_);
    const QRect area = PlotArea();
    // The clip leaves out the plot's left grid column and reaches one row below the plot, where
    // the zero line of an upright chart lies.
    p.setClipRect(area.adjusted(1, 0, 0, 1));
    const double halfBar = BarWidth / 2;
    for (const Point& point : points_) {
        // Absent or non-positive values are kept as points but draw nothing.
        if (!point.y || *point.y <= 0)
            continue;
        const int base = ValueToPixel(0);
        // Values above 40 are capped at 41, so the bar just passes the plot's edge and the clip
        // cuts it there.
        const int end = ValueToPixel(std::min(*point.y, ValueMax + 1));
        // The min and max order the corners for both orientations, since on inverted charts the
        // end lies below the base.
        const QRect bar(QPoint(BandToPixel(point.x - halfBar), std::min(base, end)),
                        QPoint(BandToPixel(point.x + halfBar), std::max(base, end)));
        const QPixmap& full = FullBar(point.colour);
        p.drawPixmap(bar.topLeft(), full, QRect(0, bar.top(), bar.width(), bar.height()));
    }
}
