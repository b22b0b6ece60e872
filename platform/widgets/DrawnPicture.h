#pragma once

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace platform::widgets {

// A picture drawn in code: `width` x `height` pixels filled with `background`, then drawn by
// `draw(QPainter&)` with antialiasing on and no pen set.
template <class Draw>
QPixmap DrawnPicture(int width, int height, const QColor& background, Draw draw)
{
    QPixmap pixmap(width, height);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    draw(painter);
    return pixmap;
}

}  // namespace platform::widgets
