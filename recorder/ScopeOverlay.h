#pragma once

#include <QPolygonF>
#include <QWidget>

#include <array>
#include <span>
#include <vector>

// A two-channel scope laid over the recorder's oscilloscope: the last block of each channel as a
// line, channel 0 in #00BB00 and channel 1 in #00BBBB, on #202020, without title, legend or axis
// labels. The X axis runs from 0 to the block's length (1024 until the first block comes); the
// Y axis from -1000 to 1000, widened to the largest magnitude shown when the samples go beyond.
//
// Only a visible scope paints; a hidden one keeps taking its blocks, so that it shows the latest
// one when it is shown again.
// Thread: the user-interface thread.
class ScopeOverlay : public QWidget {
public:
    static constexpr int ChannelCount = 2;
    static constexpr double YRange = 1000;
    static constexpr int XRange = 1024;

    explicit ScopeOverlay(QWidget* parent);

    // Takes a copy of the latest block of channel 0 or 1.
    void SetChannelData(int channel, std::span<const float> samples);
    std::span<const float> ChannelData(int channel) const;

    // The axes as the scope scales them now: Y from -YMaximum() to YMaximum(), X from 0 to
    // XMaximum().
    double YMaximum() const;
    int XMaximum() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Channel `channel` as at most two points per pixel column (its smallest and largest sample
    // there), so that a long block costs no more to draw than the scope is wide.
    const QPolygonF& Trace(int channel, double yMaximum);

    std::array<std::vector<float>, ChannelCount> data_;
    QPolygonF trace_;  // reused by every paint
};
