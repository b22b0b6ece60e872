#pragma once

#include "recorder/WaterfallSpectrum.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <span>
#include <vector>

// A colour waterfall spectrogram laid over the recorder's oscilloscope, without title, legend or
// axis labels: frequency from 0 Hz at the left edge to half the sample rate at the right, time
// downwards with the newest spectrum on top. The Y axis holds History spectra (0 .. 500); levels
// run from 0 (WaterfallSpectrum) through WaterfallColour.
//
// Only a visible waterfall paints; a hidden one keeps analysing what it receives, so that its
// history is there when it is shown again.
// Thread: the user-interface thread.
class WaterfallOverlay : public QWidget {
public:
    static constexpr int History = 500;

    explicit WaterfallOverlay(QWidget* parent);

    // The rate of the samples it receives, for its frequency axis; 48000 unless set.
    double SampleRate() const { return sampleRate_; }
    void SetSampleRate(double rate) { sampleRate_ = rate; }

    // Takes the next samples of the channel it shows; every full frame adds a spectrum.
    void AddSamples(std::span<const float> samples);

    // The spectra received so far (at most History kept) and the levels of the newest one.
    int SpectrumCount() const { return spectra_; }
    std::span<const float> LatestLevels() const { return latest_; }
    // The frequency at the middle of a pixel column.
    double ColumnFrequency(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AddRow(std::span<const float> levels);

    double sampleRate_ = 48000;
    WaterfallSpectrum spectrum_;
    std::array<QRgb, 256> colours_;
    // A ring of History rows, one pixel per bin; newest_ is the row of the newest spectrum and
    // the rows after it, wrapping round, are ever older.
    QImage rows_;
    int newest_ = 0;
    int spectra_ = 0;
    std::vector<float> latest_;
};
