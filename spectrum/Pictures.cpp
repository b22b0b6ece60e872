/*
 * Each picture comes from platform::widgets::DrawnPicture on the shared Background colour. The
 * transport pictures take an active flag that picks either their own colour or the shared Dimmed
 * grey, so a dimmed look-alike differs from its active picture only in colour.
 */
#include "spectrum/Pictures.h"

#include "platform/widgets/DrawnPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace pictures {

namespace {

const QColor Background(0x40, 0x40, 0x40);
const QColor Dimmed(0x68, 0x68, 0x68);

// A picture of the given size on the window's background, drawn by `draw`.
template <class Draw>
QPixmap Picture(int width, int height, Draw draw)
{
    return platform::widgets::DrawnPicture(width, height, Background, draw);
}

}  // namespace

QPixmap Monitor(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        // Three bars of a level display.
        const int heights[] = {10, 18, 13};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(active ? QColor(0x00, 0xCC, 0xCC) : Dimmed);
            // The bars are 5 wide at x = 11, 18 and 25, with their bottoms aligned at y = 24, so
            // the tallest middle bar (18 high) reaches up to y = 6.
            p.drawRect(QRectF(11 + i * 7, 24 - heights[i], 5, heights[i]));
        }
    });
}

QPixmap Record(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(active ? QColor(0xDD, 0x00, 0x00) : Dimmed);
        p.drawEllipse(QPointF(20, 15), 8, 8);
    });
}

QPixmap Stop(bool active)
{
    return Picture(41, 30, [active](QPainter& p) {
        p.setBrush(active ? QColor(0xC0, 0xC0, 0xC0) : Dimmed);
        // The 14 x 14 square from (13, 8) is centred on (20, 15), the same centre as the record
        // disc, even though this picture is 41 wide.
        p.drawRoundedRect(QRectF(13, 8, 14, 14), 2, 2);
    });
}

QPixmap Arrow()
{
    return Picture(40, 30, [](QPainter& p) {
        QPainterPath triangle;
        // This is a downward triangle 10 wide and 6 high, centred at x = 20, so it lies inside the
        // middle 30 x 30 part.
        triangle.moveTo(15, 12);
        triangle.lineTo(25, 12);
        triangle.lineTo(20, 18);
        triangle.closeSubpath();
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        p.drawPath(triangle);
    });
}

}  // namespace pictures
