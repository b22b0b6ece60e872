#pragma once

#include "spectrum/dspWindow.h"

#include <QObject>

#include <cstdint>
#include <vector>

// log2 of the transform size, 2..15.
using TdspFFTPower = std::uint8_t;

// An N-point radix-2 decimation-in-time FFT (N = 2^Power) with a window, working in single
// precision throughout: every stored value is a 32-bit float, and the twiddle factors of a stage
// come from a recurrence on that stage's one cosine and one sine, so results are reproducible to
// the last bit. Everything that depends only on Power and Window (bit reversal, the stages'
// factors, the window) is computed when those change, never per transform.
//
// Use: write the samples into RealIn (ImagIn stays zero for real input), Process, CalcMagnitudes;
// the first N/2 entries of RealOut then hold the magnitudes in the unit of the input.
// Thread: one caller at a time.
class TdspCustomFFT : public QObject {
public:
    explicit TdspCustomFFT(QObject* owner = nullptr);

    TdspFFTPower Power() const { return power_; }
    // Clamped to 2..15. Writing the current value changes nothing, the data included; any other
    // value reallocates and zeroes the data arrays and rebuilds the tables.
    void SetPower(int value);
    std::int32_t BufferSize() const { return bufferSize_; }
    // The largest power of two not above the value, within 4..32768 (1000 gives 512).
    void SetBufferSize(std::int32_t value);
    TdspWindow Window() const { return window_; }
    void SetWindow(TdspWindow value);

    std::int32_t HalfSize() const { return halfSize_; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    float* RealIn() { return realIn_.data(); }
    float* ImagIn() { return imagIn_.data(); }
    const float* RealOut() const { return realOut_.data(); }
    const float* ImagOut() const { return imagOut_.data(); }
    const float* WindowTable() const { return windowTable_.data(); }

    void ClearBuffers();
    // Applies the window to RealIn in place (unless fwNone), then transforms RealIn/ImagIn into
    // RealOut/ImagOut with the positive exponent and no 1/N factor.
    void Process();
    // RealOut[0] is quartered, then RealOut[k] = |X[k]| / (N/2) for k < N/2.
    void CalcMagnitudes();

private:
    void BuildTables();

    TdspFFTPower power_ = 0;
    TdspWindow window_ = fwNone;
    std::vector<float> windowTable_;
    std::int32_t bufferSize_ = 0;
    std::int32_t halfSize_ = 0;
    std::vector<float> cosTable_;
    std::vector<float> sinTable_;
    std::vector<std::int32_t> bitReverse_;
    // The running factors of every stage, produced by the recurrence (N - 1 of them).
    std::vector<float> twiddleRe_;
    std::vector<float> twiddleIm_;
    float invHalfSize_ = 0;
    std::vector<float> realIn_, imagIn_, realOut_, imagOut_;
    int tag_ = 0;
};

// The analyser as the window places it.
class TdspFFT : public TdspCustomFFT {
public:
    using TdspCustomFFT::TdspCustomFFT;
};
