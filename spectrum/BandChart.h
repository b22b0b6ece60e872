#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

// A bar chart of octave bands: a value axis of fixed range 0 to 40 (upside down when inverted, 0
// at the top), a band axis of fixed range 0 to 9, solid grid lines, and one bar per point filled
// with a gradient along the value axis from the series' start colour at 0 to the point's colour at
// 40, under the series' bar pattern. The axes and each colour's bar are drawn once and kept, so
// that the 20 repaints a second only copy pixels.
class BandChart : public QWidget {
public:
    struct Style {
        bool inverted = false;
        QColor gradientStart;
        QImage barPattern;  // repeated over the bars; its background pixels are left out
    };

    BandChart(QWidget* parent, Style style);

    void Clear();
    // A bar at band x up to value y; no bar when y is absent or not above 0.
    void Add(double x, std::optional<double> y, const QColor& colour);

    int PointCount() const { return static_cast<int>(points_.size()); }
    // Where a value lands on the value axis, in the chart's own pixels.
    int ValueToPixel(double value) const;
    QRect PlotArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Point {
        double x;
        std::optional<double> y;
        QColor colour;
    };
    int BandToPixel(double band) const;
    void DrawAxes();
    // A bar of the whole axis in that colour, of which each bar shows its part.
    const QPixmap& FullBar(const QColor& colour);

    Style style_;
    std::vector<Point> points_;
    QPixmap axes_;
    std::vector<std::pair<QRgb, QPixmap>> fullBars_;
};
