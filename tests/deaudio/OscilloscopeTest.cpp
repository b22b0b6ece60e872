// The oscilloscope on a real control source: where each channel goes, which samples the points
// take and where they land, the background rules, and repaints that follow the data. Geometry is
// read from a paint device that records what the control draws; colours from a painted image.

#include "deaudio/TdeAudioControlSource.h"
#include "deaudio/TdeOscilloscope.h"
#include "deaudio/deExceptions.h"
#include "tests/deaudio/TestFormats.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>

#include <vector>

using testsupport::PcmFormat;

namespace {

using Samples = std::vector<std::int16_t>;
using Points = std::vector<QPoint>;

// Emits 48 kHz 16-bit stereo buffers, as a wave input does.
class Source : public QObject, public IdeAudioInterfaces {
public:
    // Hands out the subject that the control source attaches to as an observer.
    IdeAudioSubject* QueryAudioSubject() override { return &subject; }
    void Emit(const QByteArray& data)
    {
        // Passes the bytes through unchanged, so a length that is not a whole frame reaches the
        // observers as it is.
        subject.NotifyObservers(&subject, data.constData(), static_cast<std::int32_t>(data.size()));
    }
    // Interleaves the two channels (of equal length).
    void Emit(const Samples& left, const Samples& right)
    {
        // Four bytes per frame: left at offset 4i and right at 4i+2, both little-endian; left
        // {1,2} with right {3,4} gives bytes 1,0,3,0,2,0,4,0. `right` must be at least as long as
        // `left`.
        QByteArray bytes(static_cast<qsizetype>(left.size() * 4), '\0');
        for (std::size_t i = 0; i < left.size(); ++i) {
            qToLittleEndian<std::int16_t>(left[i], bytes.data() + 4 * i);
            qToLittleEndian<std::int16_t>(right[i], bytes.data() + 4 * i + 2);
        }
        Emit(bytes);
    }
    // Declared before `subject` so it is constructed before the subject takes its address.
    TdeWaveFormat format = PcmFormat(1, 2, 48000, 16);
    TdeAudioSubject subject{this, &format};
};

// What a control painted: its fills and its polylines, in order.
struct Drawing {
    // A rectangle fill with the brush colour in effect when it was drawn.
    struct Fill {
        QRect rect;
        QColor colour;
    };
    // A polyline with the pen colour and width in effect when it was drawn.
    struct Line {
        Points points;
        QColor colour;
        qreal width;
    };
    std::vector<Fill> fills;
    std::vector<Line> lines;
};

// Draws nothing and records each call into a Drawing instead; pen and brush are tracked through
// state updates, so each record carries the state current at its draw call.
class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Drawing& drawing) : QPaintEngine(AllFeatures), drawing_(drawing) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Qt reports changed state through flags, so only changed parts are copied and the last
        // pen and brush persist across calls.
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyBrush)
            brush_ = state.brush();
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawing_.fills.push_back({rects[i], brush_.color()});
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawing_.fills.push_back({rects[i].toRect(), brush_.color()});
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        // Any mode other than a polyline fails the test and returns before anything is recorded.
        ASSERT_EQ(mode, PolylineMode);
        drawing_.lines.push_back({Points(points, points + count), pen_.color(), pen_.widthF()});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override
    {
        ADD_FAILURE() << "points in fractions of pixels";
    }
    // Like fractional polylines, a pixmap registers a failure, so the control must draw integer
    // polylines and rectangle fills for the recordings to mean anything.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override
    {
        ADD_FAILURE() << "a pixmap";
    }

private:
    Drawing& drawing_;
    QPen pen_;
    QBrush brush_;
};

// A paint device backed by the recording engine; it reports the given size, 32-bit depth and 96
// dpi.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    // paintEngine is const in QPaintDevice, which is why the engine member is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }
    Drawing drawing;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        // Other metrics, including the plain pixel ratio, answer 1; the scaled ratio is 1 times
        // Qt's scale factor, so one logical pixel is one recorded unit.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    QSize size_;
    // Bound to `drawing`, which is declared earlier and therefore already constructed.
    mutable RecordingEngine engine_{drawing};
};

// Renders the control and its children into a fresh recording device and returns a copy of what
// was recorded.
Drawing DrawingOf(QWidget& control)
{
    RecordingDevice device(control.size());
    control.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.drawing;
}

// The control painted into an image first filled with `under`; only what the control paints
// itself (no window background).
QImage ImageOf(QWidget& control, QColor under = Qt::green)
{
    QImage image(control.size(), QImage::Format_ARGB32);
    // Pixels the control leaves unpainted keep `under`, which lets the tests tell a skipped
    // background fill from a painted one.
    image.fill(under);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

Points Ends(const Drawing::Line& line)
{
    // Only the first and last point; the line must not be empty.
    return {line.points.front(), line.points.back()};
}

class Oscilloscope : public testing::Test {
protected:
    // Wiring runs source to control source to scope; red, blue and white make each recorded colour
    // identify the left channel, the right channel or the background.
    Oscilloscope()
    {
        levels.SetAudioSource(&source);
        scope.SetAudioControlSource(&levels);
        scope.SetPenLeft(QPen(Qt::red));
        scope.SetPenRight(QPen(Qt::blue));
        scope.SetColor(Qt::white);
    }

    // Member order makes `scope` destroyed first and `source` last, so nothing outlives what it
    // points at.
    Source source;
    TdeAudioControlSource levels;
    TdeOscilloscope scope;
};

struct LayoutCase {
    const char* name;
    TOscilloscopeLayout layout;
    QSize size;
    // Each drawn channel in order: colour, first and last point (silence: on the centre line).
    std::vector<std::pair<QColor, Points>> channels;
};

class OscilloscopeLayouts : public Oscilloscope, public testing::WithParamInterface<LayoutCase> {};

}  // namespace

TEST_P(OscilloscopeLayouts, DrawEachChannelAcrossItsRectangle)
{
    const LayoutCase& c = GetParam();
    scope.SetLayout(c.layout);
    scope.resize(c.size);
    // Silence puts every point on its channel's centre line, so the ends show only where each
    // channel's rectangle lies.
    source.Emit(Samples(64, 0), Samples(64, 0));
    const Drawing drawing = DrawingOf(scope);
    ASSERT_EQ(drawing.lines.size(), c.channels.size());
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        EXPECT_EQ(drawing.lines[i].colour, c.channels[i].first) << i;
        EXPECT_EQ(Ends(drawing.lines[i]), c.channels[i].second) << i;
        // 200 is the default number of points, as the settings test shows.
        EXPECT_EQ(drawing.lines[i].points.size(), 200u);
    }
}

// The lambda turns each case's name into the instance's test name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OscilloscopeLayouts,
    testing::Values(
        // The odd pixel of the width goes to the right half; both share the column x = 50.
        LayoutCase{"LeftRight",
                   olLeftRight,
                   {101, 40},
                   {{Qt::red, {{0, 20}, {50, 20}}}, {Qt::blue, {{50, 20}, {101, 20}}}}},
        // Upper half 0..20 (centre 10), lower half 20..41 (centre 20 + 21 div 2).
        LayoutCase{"TopBottom",
                   olTopBottom,
                   {100, 41},
                   {{Qt::red, {{0, 10}, {100, 10}}}, {Qt::blue, {{0, 30}, {100, 30}}}}},
        LayoutCase{"LeftChannel", olLeftChannel, {100, 40}, {{Qt::red, {{0, 20}, {100, 20}}}}},
        LayoutCase{"RightChannel", olRightChannel, {100, 40}, {{Qt::blue, {{0, 20}, {100, 20}}}}},
        LayoutCase{"Overlay",
                   olOverlay,
                   {100, 40},
                   {{Qt::red, {{0, 20}, {100, 20}}}, {Qt::blue, {{0, 20}, {100, 20}}}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(Oscilloscope, PointsTakeSamplesByTheRunningIndexAndPositiveIsBelowTheCentre)
{
    // Ten points over four samples take samples 0,0,0,1,1,2,2,2,3,3. Height 64: centre 32, full
    // scale 32 pixels away. Width 90: a point every 10 pixels, the last on the far edge.
    scope.SetLayout(olLeftChannel);
    // Ten is the smallest count the scope accepts.
    scope.SetNumberOfPoints(10);
    scope.resize(90, 64);
    source.Emit({0, 8192, -16384, 32767}, {0, 0, 0, 0});
    // Full scale is 32768 over 32 pixels: 8192 is 8 pixels below the centre (y 40), -16384 is 16
    // above (y 16), and 32767 rounds to 32 below (y 64).
    const Points expected{{0, 32},  {10, 32}, {20, 32}, {30, 40}, {40, 40},
                          {50, 16}, {60, 16}, {70, 16}, {80, 64}, {90, 64}};
    const Drawing drawing = DrawingOf(scope);
    ASSERT_EQ(drawing.lines.size(), 1u);
    EXPECT_EQ(drawing.lines[0].points, expected);

    // Vertical: the axes exchange; positive lies right of the centre.
    scope.SetOrientation(ooVertical);
    // Width and height exchange as well, so the same counts map to the same offsets on swapped
    // axes.
    scope.resize(64, 90);
    Points vertical;
    for (const QPoint& p : expected)
        vertical.emplace_back(p.y(), p.x());
    EXPECT_EQ(DrawingOf(scope).lines.at(0).points, vertical);
}

TEST_F(Oscilloscope, RoundsPositionsHalfToEven)
{
    // Width 25 over 11 points: a step of 2.5 pixels. Height 10: 16384 lands 2.5 pixels from the
    // centre 5, -16384 at -2.5.
    scope.SetLayout(olLeftChannel);
    scope.SetNumberOfPoints(11);
    scope.resize(25, 10);
    source.Emit(Samples(11, 16384), Samples(11, 0));
    Points points = DrawingOf(scope).lines.at(0).points;
    // x steps 0, 2.5, 5, 7.5 ... round half to even to 0, 2, 5, 8, 10, 12; the expectations show
    // the vertical offset 2.5 rounded to 2 before it is added to the centre, giving 7 here and 3
    // for -16384.
    EXPECT_EQ(points, (Points{{0, 7},
                              {2, 7},
                              {5, 7},
                              {8, 7},
                              {10, 7},
                              {12, 7},
                              {15, 7},
                              {18, 7},
                              {20, 7},
                              {22, 7},
                              {25, 7}}));
    source.Emit(Samples(11, -16384), Samples(11, 0));
    EXPECT_EQ(DrawingOf(scope).lines.at(0).points.front(), QPoint(0, 3));
}

TEST_F(Oscilloscope, DrawsWithCopiesOfItsPens)
{
    QPen pen(Qt::darkGreen, 3);
    scope.SetPenLeft(pen);
    pen.setColor(Qt::yellow);  // the oscilloscope keeps its own copy
    scope.SetLayout(olLeftChannel);
    source.Emit({1, 2}, {3, 4});
    const Drawing drawing = DrawingOf(scope);
    EXPECT_EQ(drawing.lines.at(0).colour, QColor(Qt::darkGreen));
    // The width comes from the pen's widthF and is kept along with the colour.
    EXPECT_EQ(drawing.lines.at(0).width, 3);
}

TEST_F(Oscilloscope, FillsItsBackgroundUnlessHandledOrTransparent)
{
    source.Emit({0}, {0});
    // With no handler the background takes the colour given by SetColor.
    EXPECT_EQ(ImageOf(scope).pixelColor(0, 0), QColor(Qt::white));
    const Drawing drawing = DrawingOf(scope);
    ASSERT_EQ(drawing.fills.size(), 1u);
    // One fill covering the whole control at its default 80 by 40 size.
    EXPECT_EQ(drawing.fills[0].rect, QRect(0, 0, 80, 40));
    EXPECT_EQ(drawing.lines.size(), 2u) << "drawn over the background";

    bool handled = false;
    QObject* sender = nullptr;
    // The handler receives the flag as false; what it leaves there decides whether the control
    // still fills.
    scope.SetOnPaintBackground([&](QObject* by, bool& handledFlag) {
        EXPECT_FALSE(handledFlag);
        sender = by;
        scope.Canvas()->fillRect(0, 0, 10, 10, Qt::black);
        handledFlag = handled;
    });
    // Left false, the control fills afterwards anyway, so away from the handler's square the
    // background is white.
    EXPECT_EQ(ImageOf(scope).pixelColor(20, 0), QColor(Qt::white));
    EXPECT_EQ(sender, &scope);
    handled = true;
    QImage image = ImageOf(scope);
    // Set true, the control skips its fill: the handler's black remains and the rest keeps the
    // image's green.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << "the handler painted";
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::green)) << "nothing filled";

    scope.SetOnPaintBackground(nullptr);
    scope.SetTransparent(true);
    image = ImageOf(scope);
    EXPECT_EQ(image.pixelColor(20, 0), QColor(Qt::green));
    // In the default top-and-bottom layout at 80 by 40 the upper channel is centred on y 10, where
    // the silent first point lies.
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::red)) << "the trace still is drawn";
}

TEST_F(Oscilloscope, AnEmptyBufferOrNoSourceLeavesOnlyTheBackground)
{
    source.Emit({100, 200}, {300, 400});
    // Three bytes are less than one four-byte frame; this newest buffer replaces the earlier one
    // and leaves no trace.
    source.Emit(QByteArray("\x01\x02\x03", 3));
    Drawing drawing = DrawingOf(scope);
    EXPECT_EQ(drawing.fills.size(), 1u);
    EXPECT_TRUE(drawing.lines.empty());

    source.Emit({100, 200}, {300, 400});
    // With the control source removed, the data already received is no longer drawn.
    scope.SetAudioControlSource(nullptr);
    drawing = DrawingOf(scope);
    EXPECT_EQ(drawing.fills.size(), 1u);
    EXPECT_TRUE(drawing.lines.empty());
}

TEST(OscilloscopeColour, FollowsTheParentUntilGivenItsOwn)
{
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::darkCyan);
    parent.setPalette(palette);
    TdeOscilloscope scope(&parent);
    EXPECT_TRUE(scope.ParentColor());
    EXPECT_EQ(scope.Color(), QColor(Qt::darkCyan));
    // The scope paints its background in the colour taken from its parent.
    EXPECT_EQ(ImageOf(scope).pixelColor(5, 5), QColor(Qt::darkCyan));

    scope.SetColor(Qt::magenta);
    EXPECT_FALSE(scope.ParentColor());
    EXPECT_EQ(ImageOf(scope).pixelColor(5, 5), QColor(Qt::magenta));
    scope.SetParentColor(true);
    EXPECT_EQ(scope.Color(), QColor(Qt::darkCyan));
    // While ParentColor is true a palette change on the parent carries over to the scope.
    palette.setColor(QPalette::Window, Qt::darkYellow);
    parent.setPalette(palette);
    scope.SetParentColor(false);  // keeps the colour it had from the parent
    EXPECT_EQ(scope.Color(), QColor(Qt::darkYellow));
}

TEST(OscilloscopeSettings, StartAsStoredAndRefuseFewerThanTenPoints)
{
    TdeOscilloscope scope;
    EXPECT_EQ(scope.size(), QSize(80, 40));
    EXPECT_FALSE(scope.Transparent());
    EXPECT_EQ(scope.Layout(), olTopBottom);
    EXPECT_EQ(scope.Orientation(), ooHorizontal);
    EXPECT_EQ(scope.NumberOfPoints(), 200);
    // Both pens start as the same one-pixel black solid pen.
    EXPECT_EQ(scope.PenLeft(), QPen(Qt::black, 1, Qt::SolidLine));
    EXPECT_EQ(scope.PenRight(), scope.PenLeft());
    EXPECT_EQ(scope.AudioControlSource(), nullptr);

    try {
        scope.SetNumberOfPoints(9);
        ADD_FAILURE() << "9 points accepted";
    } catch (const EOscilloscopeError& error) {
        // The rejected call leaves the count unchanged, as the next check shows.
        EXPECT_EQ(error.Message(), "Invalid number of points.");
    }
    EXPECT_EQ(scope.NumberOfPoints(), 200);
    scope.SetNumberOfPoints(10);
    EXPECT_EQ(scope.NumberOfPoints(), 10);
}

TEST_F(Oscilloscope, BuffersScheduleOneRepaintThatShowsTheLastOfThem)
{
    int paints = 0;
    scope.SetOnPaintBackground([&](QObject*, bool&) { ++paints; });
    scope.SetLayout(olLeftChannel);
    scope.show();
    QElapsedTimer waited;
    waited.start();
    // Waits up to five seconds for the first paint, then drains pending events, so the count below
    // starts from an idle control.
    while (paints == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(paints, 0) << "the shown control was never painted";
    QCoreApplication::processEvents();
    paints = 0;

    // Three buffers arrive before the event loop runs; the repaints they request merge into one.
    source.Emit({100, 100}, {0, 0});
    source.Emit({200, 200}, {0, 0});
    source.Emit({-32767, -32767}, {0, 0});
    EXPECT_EQ(paints, 0) << "painting waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 1);
    // At 80 by 40 with only the left channel, the centre is y 20 and -32767 lies about 20 pixels
    // above it, so the middle column is red at the top edge.
    EXPECT_EQ(scope.grab().toImage().pixelColor(40, 0), QColor(Qt::red)) << "the last buffer";
}
