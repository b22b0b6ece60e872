#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct AVTXContext;

namespace platform::dsp {

// The spectrum of a block of real samples: a forward real-to-complex DFT of Size() samples
// (FFmpeg's libavutil transform), reduced to the magnitudes of bins 0 .. Size() / 2.
// Set up once per size; a transform allocates nothing. Thread: one caller at a time.
class RealFft {
public:
    // `size` is a power of two from 16 to 65536 (a precondition).
    explicit RealFft(int size);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int Size() const { return size_; }
    int BinCount() const { return size_ / 2 + 1; }

    // `input` holds Size() samples; `magnitudes` receives BinCount() values |X[k]|, unscaled (a
    // full-scale sine of amplitude A centred on a bin reads A * Size() / 2 there).
    void Magnitudes(std::span<const float> input, std::span<float> magnitudes);

private:
    int size_;
    AVTXContext* context_ = nullptr;
    void (*transform_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
    std::vector<float> in_;   // the transform may overwrite its input
    std::vector<float> out_;  // BinCount() complex values, interleaved
};

}  // namespace platform::dsp
