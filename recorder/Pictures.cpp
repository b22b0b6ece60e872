/*
 * Draws every recorder picture by handing a painting lambda to Picture, which passes the size, a
 * background and the lambda on to DrawnPicture. The functions that take `active` differ between
 * their two looks only in fill colour: Look swaps each active colour for the shared Dimmed grey,
 * so both looks keep the same shape. Triangle builds the closed three-point paths used by several
 * pictures. MeterScale draws one fixed table of tick rows for every scale and chooses only the
 * label column per scale.
 */
#include "recorder/Pictures.h"

#include "platform/widgets/DrawnPicture.h"
#include "platform/widgets/Fonts.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pictures {

namespace {

const QColor Background(0x30, 0x30, 0x30);
const QColor Dimmed(0x5C, 0x5C, 0x5C);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor RecordRed(0xDD, 0x00, 0x00);
const QColor PlayGreen(0x00, 0xDD, 0x00);
const QColor LevelCyan(0x00, 0xBB, 0xBB);

// The background defaults to the window's Background; FormatChooser is the only picture here that
// passes another (Silver).
template <class Draw>
QPixmap Picture(int width, int height, Draw draw, const QColor& background = Background)
{
    return platform::widgets::DrawnPicture(width, height, background, draw);
}

// An inactive picture keeps its geometry and only its fill turns Dimmed, so the two looks of a
// button line up exactly.
QColor Look(bool active, const QColor& colour)
{
    return active ? colour : Dimmed;
}

// closeSubpath joins `c` back to `a`, so the filled outline has no open edge.
QPainterPath Triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

}  // namespace

// The stem pen is cleared before the dot, so the dot above the stem (centre y 9.5, stem from y 13
// to 20) is a plain filled disc.
QPixmap Info(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, QColor(0x40, 0x70, 0xB0)));
        p.drawEllipse(QPointF(20, 15), 9, 9);
        p.setPen(QPen(Qt::white, 2.2));
        p.drawLine(QPointF(20, 13), QPointF(20, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(20, 9.5), 1.3, 1.3);
    });
}

// The bars stand on the baseline y = 24 and sit 5 px apart: bar 3 spans x 26 to 29.5 and rises 19
// px to y 5, and it alone takes RecordRed.
QPixmap Levels(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        const int heights[] = {8, 16, 12, 19};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(Look(active, i == 3 ? RecordRed : LevelCyan));
            p.drawRect(QRectF(11 + i * 5, 24 - heights[i], 3.5, heights[i]));
        }
    });
}

// A disc of radius 8 centred in the 40 x 30 picture.
QPixmap Record(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, RecordRed));
        p.drawEllipse(QPointF(20, 15), 8, 8);
    });
}

// Two bars 4.5 px wide with a 3 px gap between x 18.5 and 21.5.
QPixmap Pause(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, RecordRed));
        p.drawRect(QRectF(14, 8, 4.5, 14));
        p.drawRect(QRectF(21.5, 8, 4.5, 14));
    });
}

// A 14 x 14 rounded square centred at (20, 15), like the one StopConversion frames.
QPixmap Halt(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, Silver));
        p.drawRoundedRect(QRectF(13, 8, 14, 14), 2, 2);
    });
}

// A right-pointing triangle whose tip at x 28 lies on the vertical centre line y 15.
QPixmap Play(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, PlayGreen));
        p.drawPath(Triangle({15, 7}, {28, 15}, {15, 23}));
    });
}

// The same two bars as Pause, always in PlayGreen; it has no dimmed look.
QPixmap PausePlay()
{
    return Picture(40, 30, [](QPainter& p) {
        p.setBrush(PlayGreen);
        p.drawRect(QRectF(14, 8, 4.5, 14));
        p.drawRect(QRectF(21.5, 8, 4.5, 14));
    });
}

// The two cut-outs are painted in Background over the body, and a small block in the body colour
// is then put back inside the upper one, so the cut-outs blend with the picture's own background.
QPixmap Save(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        const QColor colour = Look(active, Silver);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(12, 6, 16, 18), 1.5, 1.5);
        p.setBrush(Background);
        p.drawRect(QRectF(15, 6, 10, 6));
        p.drawRect(QRectF(15, 16, 10, 8));
        p.setBrush(colour);
        p.drawRect(QRectF(21, 7, 3, 4));
    });
}

// The folder's back is a six-point path with a step at x 17 to 19; the lighter front is a triangle
// plus a 2 px strip from x 11 to 13 that fills the gap under the triangle's left edge.
QPixmap Open()
{
    return Picture(40, 30, [](QPainter& p) {
        p.setBrush(QColor(0xC8, 0xA8, 0x50));
        QPainterPath folder;
        folder.moveTo(11, 9);
        folder.lineTo(17, 9);
        folder.lineTo(19, 11);
        folder.lineTo(29, 11);
        folder.lineTo(29, 23);
        folder.lineTo(11, 23);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(0xE8, 0xC8, 0x70));
        p.drawPath(Triangle({13, 14}, {31, 14}, {29, 23}));
        p.drawRect(QRectF(11, 14, 2, 9));
    });
}

// The shaft ends at x 22 and the arrowhead starts at x 21, so the two overlap by 1 px and the
// arrow shows no seam.
QPixmap Convert(bool active)
{
    return Picture(40, 30, [active](QPainter& p) {
        p.setBrush(Look(active, QColor(0xE0, 0xE0, 0xE0)));
        p.drawRect(QRectF(10, 13, 12, 4));
        p.drawPath(Triangle({21, 8}, {30, 15}, {21, 22}));
    });
}

// A red square inset 3 px inside a light rounded square of the same size as Halt's.
QPixmap StopConversion()
{
    return Picture(40, 30, [](QPainter& p) {
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(QRectF(13, 8, 14, 14), 2, 2);
        p.setBrush(RecordRed);
        p.drawRect(QRectF(16, 11, 8, 8));
    });
}

// A downward triangle 8 px wide and 5 px high near the middle of the tall 12 x 24 picture.
QPixmap ListArrow()
{
    return Picture(12, 24, [](QPainter& p) {
        p.setBrush(QColor(0xA0, 0xA0, 0xA0));
        p.drawPath(Triangle({2, 10}, {10, 10}, {6, 15}));
    });
}

// Three dots of radius 1.5 at x 5, 10 and 15, on row 13 rather than the middle.
QPixmap Ellipsis()
{
    return Picture(20, 20, [](QPainter& p) {
        p.setBrush(Silver);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(5 + i * 5, 13), 1.5, 1.5);
    });
}

// A dark downward triangle; this is the only picture drawn on Silver rather than the window's
// background.
QPixmap FormatChooser()
{
    return Picture(
        30, 30,
        [](QPainter& p) {
            p.setBrush(QColor(0x40, 0x40, 0x40));
            p.drawPath(Triangle({9, 12}, {21, 12}, {15, 19}));
        },
        Silver);
}

// A pill-shaped track from x 2 to 24 with its knob at the left end (x 7).
QPixmap OverlaySwitch()
{
    return Picture(26, 10, [](QPainter& p) {
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRoundedRect(QRectF(2, 2, 22, 6), 3, 3);
        p.setBrush(LevelCyan);
        p.drawEllipse(QPointF(7, 5), 2.5, 2.5);
    });
}

// Antialiasing is off for the box so its 1 px border falls on whole pixels: drawRect(0, 0, 12, 12)
// with a pen covers all 13 x 13 pixels. It is turned back on only for the check mark's diagonal
// strokes.
QPixmap SwitchBox(bool checked)
{
    return Picture(13, 13, [checked](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawRect(0, 0, 12, 12);
        if (checked) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(PlayGreen, 2));
            p.drawLine(QPointF(3, 6.5), QPointF(5.5, 9.5));
            p.drawLine(QPointF(5.5, 9.5), QPointF(10, 3));
        }
    });
}

// Every scale walks the same rows; a row whose label is null for this scale is skipped, an empty
// one gets a long tick and no text, and any other gets a short tick followed by its text.
QPixmap MeterScale(Scale scale)
{
    struct Mark {
        int row;
        const char* rtw;
        const char* din;
        const char* bbc;
    };
    // Rows from the top; an empty label is a plain tick, a null one no tick at all.
    static const Mark marks[] = {
        {4, "+5", "+5", ""},
        {15, "", "", ""},
        {27, "", "", ""},
        {39, "", "", "7"},
        {51, "", "", ""},
        {63, "0", "0", ""},
        {75, "", "", ""},
        {87, "", "", "6"},
        {99, "-3", "", ""},
        {111, "", "", ""},
        {123, "", "-5", "5"},
        {135, "-6", "", ""},
        {147, "", "", ""},
        {159, "", "", ""},
        {171, "", "", "4"},
        {183, "-10", "-10", ""},
        {217, "-15", "-15", nullptr},
        {223, nullptr, nullptr, "3"},
        {252, "-20", "-20", nullptr},
        {259, "", "", ""},
        {287, "-25", "-25", "2"},
        {322, "-30", "-30", nullptr},
        {334, nullptr, nullptr, "1"},
        {362, "-40", "-40", ""},
        {382, "-50", "-50", ""},
    };
    // Rows whose tick and text are drawn red, matched by row number against the marks table.
    static const int redMarks[] = {171, 259};
    return Picture(26, 403, [scale](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // The fill covers the whole picture in a shade lighter than the window's background.
        p.fillRect(0, 0, 26, 403, QColor(0x3A, 0x3A, 0x3A));
        // The overload zone, level with the meters' overload bars.
        p.fillRect(0, 5, 3, 58, QColor(0xB0, 0x00, 0x00));
        p.setFont(platform::widgets::TrebuchetFont(8));
        for (const Mark& mark : marks) {
            // Scale::DIN is the fallback: any value other than BBC or RTW reads the DIN column.
            const char* label = scale == Scale::BBC   ? mark.bbc
                                : scale == Scale::RTW ? mark.rtw
                                                      : mark.din;
            if (!label)
                continue;
            const bool red =
                std::find(std::begin(redMarks), std::end(redMarks), mark.row) != std::end(redMarks);
            p.setPen(red ? QColor(0xFF, 0x30, 0x30) : QColor(0xD0, 0xD0, 0xD0));
            // A plain tick runs from x 3 to 9; a labelled one stops at x 6, where its text box
            // begins.
            p.drawLine(3, mark.row, *label ? 6 : 9, mark.row);
            // The text is centred in a 20 x 10 box reaching from row - 5 to row + 5, so it sits
            // level with its tick.
            if (*label)
                p.drawText(QRect(6, mark.row - 5, 20, 10), Qt::AlignCenter, label);
        }
    });
}

}  // namespace pictures
