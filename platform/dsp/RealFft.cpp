/*
 * Computes magnitude spectra with libavutil's float real-to-complex transform. The constructor
 * builds the transform context and both buffers once. Magnitudes then copies the input into the
 * owned buffer, runs the transform and reduces each complex bin to its modulus.
 */
#include "platform/dsp/RealFft.h"

#include "platform/system/Exception.h"

#include <bit>
#include <cmath>

extern "C" {
#include <libavutil/tx.h>
}

namespace platform::dsp {

RealFft::RealFft(int size) : size_(size)
{
    PLATFORM_ASSERT(size >= 16 && size <= 65536 && std::has_single_bit(unsigned(size)));
    // A scale of 1 leaves the output unscaled, which is the scaling the header's magnitude rule
    // describes.
    const float scale = 1.0f;
    // Unaligned: the buffers are plain vectors.
    if (av_tx_init(&context_, &transform_, AV_TX_FLOAT_RDFT, 0, size, &scale, AV_TX_UNALIGNED) < 0)
        throw Exception("Cannot set up a transform of " + std::to_string(size) + " points.");
    in_.resize(std::size_t(size));
    // Each bin holds a real and an imaginary float. A size of 1024 gives 513 bins, which is 1026
    // floats.
    out_.resize(std::size_t(BinCount()) * 2);
}

RealFft::~RealFft()
{
    av_tx_uninit(&context_);
}

void RealFft::Magnitudes(std::span<const float> input, std::span<float> magnitudes)
{
    PLATFORM_ASSERT(int(input.size()) == size_ && int(magnitudes.size()) == BinCount());
    // The input is copied first because the transform may overwrite its source buffer.
    std::copy(input.begin(), input.end(), in_.begin());
    transform_(context_, out_.data(), in_.data(), sizeof(float));
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot(out_[2 * k], out_[2 * k + 1]);
}

}  // namespace platform::dsp
