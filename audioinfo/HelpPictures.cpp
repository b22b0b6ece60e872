/*
 * Draws the help page's twelve pictures with QPainter, each on a rounded dark tile of the same
 * size. Tile makes the pixmap and its background, then runs a drawing lambda on the same painter.
 * The lambdas share the colour constants and the Fill and Speaker helpers. HelpPictures returns
 * the pictures in a fixed order that the help page's places follow.
 */
#include "audioinfo/HelpPictures.h"

#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace audioinfo::pictures {

namespace {

const QColor TileColour(0x2C, 0x2C, 0x2C);
const QColor Edge(0x5A, 0x5A, 0x5A);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Grey(0x80, 0x80, 0x80);
const QColor Red(0xDD, 0x00, 0x00);
const QColor Green(0x00, 0xDD, 0x00);
const QColor Yellow(0xDD, 0xDD, 0x00);

QPixmap Tile(const std::function<void(QPainter&)>& draw)
{
    QPixmap picture(Width, Height);
    // Filling with transparent first keeps the corners outside the rounded rectangle see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Edge);
    painter.setBrush(TileColour);
    // The half-pixel offset and the one-pixel shrink put the antialiased one-pixel edge on pixel
    // centres inside the pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 6, 6);
    draw(painter);
    return picture;
}

void Fill(QPainter& painter, const QPolygonF& shape, const QColor& colour)
{
    // With no pen, only the filled shape is drawn, without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(shape);
}

void Speaker(QPainter& painter, QPointF at)
{
    // Points are relative to `at`. The box spans 0 to 5 across and is 8 high; the cone widens to
    // 20 high at x = 11.
    QPolygonF body({{0, -4}, {5, -4}, {11, -10}, {11, 10}, {5, 4}, {0, 4}});
    body.translate(at);
    Fill(painter, body, Silver);
}

QPixmap Monitor()
{
    return Tile([](QPainter& painter) {
        const QRectF dial(12, 10, 40, 40);
        painter.setPen(QPen(Grey, 2));
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock. The grey arc
        // runs from 30 to 150 degrees and the red one covers its first 25, the right-hand end.
        painter.drawArc(dial, 30 * 16, 120 * 16);
        painter.setPen(QPen(Red, 3));
        painter.drawArc(dial, 30 * 16, 25 * 16);
        painter.setPen(QPen(Yellow, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(32, 38), QPointF(42, 16));
        painter.setBrush(Yellow);
        painter.drawEllipse(QPointF(32, 38), 2.5, 2.5);
    });
}

QPixmap Meter()
{
    return Tile([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        for (int row = 0; row < 2; ++row) {
            const int lit = row == 0 ? 10 : 8;
            for (int segment = 0; segment < 12; ++segment) {
                // Segments 0 to 7 are green, 8 and 9 yellow, and 10 and 11 red. Segments from
                // `lit` on are darkened, so the top row lights 10 segments and the lower row 8.
                QColor colour = segment < 8 ? Green : segment < 10 ? Yellow : Red;
                if (segment >= lit)
                    colour = colour.darker(400);
                painter.setBrush(colour);
                // Each segment is 3 pixels wide on a 4-pixel step, which leaves a 1-pixel gap.
                painter.drawRect(QRectF(8 + segment * 4, 14 + row * 12, 3, 8));
            }
        }
        // The calibration mark at -18 dB.
        painter.setPen(QPen(Silver, 1));
        // x = 40 is the left edge of segment 8, the first yellow one.
        painter.drawLine(QPointF(40, 10), QPointF(40, 38));
    });
}

QPixmap QualityBox()
{
    return Tile([](QPainter& painter) {
        painter.setPen(Grey);
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        painter.drawRect(QRectF(6.5, 15.5, 51, 17));
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(Silver);
        painter.drawText(QRectF(9, 15, 34, 18), Qt::AlignVCenter | Qt::AlignLeft, "48k");
        Fill(painter, QPolygonF({{45, 21}, {54, 21}, {49.5, 27}}), Silver);
    });
}

QPixmap Slider(const QColor& knob, bool microphone)
{
    return Tile([knob, microphone](QPainter& painter) {
        painter.setPen(QPen(Grey, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(44, 9), QPointF(44, 39));
        painter.setPen(QPen(knob.darker(150), 1));
        painter.setBrush(knob);
        // The 14-wide knob is centred on the track at x = 44. The microphone slider's knob sits
        // higher than the system slider's.
        painter.drawRoundedRect(QRectF(37, microphone ? 14 : 22, 14, 8), 2, 2);
        if (microphone) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Silver);
            painter.drawRoundedRect(QRectF(14, 12, 9, 15), 4.5, 4.5);
            painter.setPen(QPen(Silver, 2));
            painter.setBrush(Qt::NoBrush);
            // The arc spans 200 to 340 degrees, the lower part beneath the capsule.
            painter.drawArc(QRectF(11, 16, 15, 15), 200 * 16, 140 * 16);
            painter.drawLine(QPointF(18.5, 31), QPointF(18.5, 37));
            painter.drawLine(QPointF(14, 37), QPointF(23, 37));
        } else {
            Speaker(painter, QPointF(10, 24));
        }
    });
}

QPixmap Mute()
{
    return Tile([](QPainter& painter) {
        Speaker(painter, QPointF(16, 24));
        painter.setPen(QPen(Red, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(33, 18), QPointF(45, 30));
        painter.drawLine(QPointF(45, 18), QPointF(33, 30));
    });
}

QPixmap Stop()
{
    return Tile([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRoundedRect(QRectF(21, 13, 22, 22), 2, 2);
    });
}

QPixmap Record()
{
    return Tile([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Red);
        painter.drawEllipse(QPointF(32, 24), 12, 12);
    });
}

QPixmap Play()
{
    return Tile([](QPainter& painter) {
        Fill(painter, QPolygonF({{24, 12}, {44, 24}, {24, 36}}), Green);
    });
}

QPixmap SaveAs()
{
    return Tile([](QPainter& painter) {
        painter.setPen(QPen(Silver, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF({{20, 8}, {36, 8}, {44, 16}, {44, 40}, {20, 40}}));
        painter.drawLine(QPointF(36, 8), QPointF(36, 16));
        painter.drawLine(QPointF(36, 16), QPointF(44, 16));
        painter.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(32, 18), QPointF(32, 34));
        painter.drawPolyline(QPolygonF({QPointF(26, 28), QPointF(32, 34), QPointF(38, 28)}));
    });
}

QPixmap Scope()
{
    return Tile([](QPainter& painter) {
        const QRectF screen(8, 8, 48, 32);
        painter.setPen(QPen(QColor(0x30, 0x50, 0x30), 1));
        painter.setBrush(QColor(0x10, 0x20, 0x10));
        painter.drawRect(screen);
        // Vertical lines at x = 20, 32 and 44 split the 48-wide screen into four columns.
        for (int x = 20; x < 56; x += 12)
            painter.drawLine(QPointF(x, 8), QPointF(x, 40));
        painter.drawLine(QPointF(8, 24), QPointF(56, 24));
        QPolygonF wave;
        for (int i = 0; i <= 48; ++i)
            wave << QPointF(8 + i, 24 - 11 * std::sin(i * 2 * std::numbers::pi / 24));
        painter.setPen(QPen(Green, 1.5));
        painter.drawPolyline(wave);
    });
}

QPixmap Spectrum()
{
    return Tile([](QPainter& painter) {
        constexpr int Heights[] = {10, 18, 26, 30, 24, 20, 14, 9};
        painter.setPen(Qt::NoPen);
        for (int band = 0; band < 8; ++band) {
            const int height = Heights[band];
            painter.setBrush(band % 2 ? QColor(0x00, 0x88, 0x88) : QColor(0x00, 0xCC, 0xCC));
            // Bars 5 wide on a 6-pixel step from x = 9 stand on y = 40, and odd bands take the
            // darker shade.
            painter.drawRect(QRectF(9 + band * 6, 40 - height, 5, height));
        }
    });
}

}  // namespace

std::vector<QPixmap> HelpPictures()
{
    // The help page places each picture by its index, so this order must match that page's places
    // array.
    return {Monitor(),
            Meter(),
            QualityBox(),
            Slider(Red, true),
            Slider(Green, false),
            Mute(),
            Stop(),
            Record(),
            Play(),
            SaveAs(),
            Scope(),
            Spectrum()};
}

}  // namespace audioinfo::pictures
