// Built with -ffp-contract=off: a fused multiply-add would round once where the transform rounds
// twice, and the results would no longer be the specified single-precision ones.

#include "spectrum/dspFFT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

TdspCustomFFT::TdspCustomFFT(QObject* owner) : QObject(owner)
{
    SetPower(9);
}

void TdspCustomFFT::SetPower(int value)
{
    const auto power = static_cast<TdspFFTPower>(std::clamp(value, 2, 15));
    if (power == power_)
        return;
    power_ = power;
    bufferSize_ = 1 << power;
    halfSize_ = bufferSize_ / 2;
    invHalfSize_ = 1.0f / static_cast<float>(halfSize_);
    for (auto* data : {&realIn_, &imagIn_, &realOut_, &imagOut_})
        data->assign(bufferSize_, 0.0f);
    windowTable_.assign(bufferSize_, 1.0f);
    BuildTables();
    FillWindowTable(window_, windowTable_.data(), bufferSize_);
}

void TdspCustomFFT::SetBufferSize(std::int32_t value)
{
    if (value == bufferSize_)
        return;
    const int power =
        value < 2
            ? 0
            : std::min(15, static_cast<int>(std::bit_width(static_cast<std::uint32_t>(value))) - 1);
    SetPower(power);
}

void TdspCustomFFT::SetWindow(TdspWindow value)
{
    window_ = value;
    FillWindowTable(window_, windowTable_.data(), bufferSize_);
}

void TdspCustomFFT::BuildTables()
{
    bitReverse_.resize(bufferSize_);
    for (std::int32_t i = 0; i < bufferSize_; ++i) {
        std::int32_t reversed = 0;
        for (int bit = 0; bit < power_; ++bit)
            reversed |= ((i >> bit) & 1) << (power_ - 1 - bit);
        bitReverse_[i] = reversed;
    }
    cosTable_.resize(power_);
    sinTable_.resize(power_);
    for (int s = 0; s < power_; ++s) {
        const double angle = std::numbers::pi / static_cast<double>(1 << s);
        cosTable_[s] = static_cast<float>(std::cos(angle));
        sinTable_[s] = static_cast<float>(std::sin(angle));
    }
}

void TdspCustomFFT::ClearBuffers()
{
    for (auto* data : {&realIn_, &imagIn_, &realOut_, &imagOut_})
        std::fill(data->begin(), data->end(), 0.0f);
}

void TdspCustomFFT::Process()
{
    const std::int32_t n = bufferSize_;
    if (window_ != fwNone)
        for (std::int32_t i = 0; i < n; ++i)
            realIn_[i] *= windowTable_[i];

    float* const re = realOut_.data();
    float* const im = imagOut_.data();
    for (std::int32_t i = n - 1; i >= 0; --i) {
        re[i] = realIn_[bitReverse_[i]];
        im[i] = imagIn_[bitReverse_[i]];
    }

    for (int s = 0; s < power_; ++s) {
        const std::int32_t half = 1 << s;
        const std::int32_t span = half << 1;
        const float wr = cosTable_[s];
        const float wi = sinTable_[s];  // direction +1
        float ur = 1.0f;
        float ui = 0.0f;
        for (std::int32_t j = 0; j < half; ++j) {
            for (std::int32_t k = j; k < n; k += span) {
                const std::int32_t m = k + half;
                const float tr = ur * re[m] - ui * im[m];
                const float ti = ur * im[m] + ui * re[m];
                re[m] = re[k] - tr;
                im[m] = im[k] - ti;
                re[k] = re[k] + tr;
                im[k] = im[k] + ti;
            }
            const float nextUr = ur * wr - ui * wi;
            ui = ui * wr + ur * wi;
            ur = nextUr;
        }
    }
}

void TdspCustomFFT::CalcMagnitudes()
{
    float* const re = realOut_.data();
    const float* const im = imagOut_.data();
    re[0] = re[0] * 0.25f;
    for (std::int32_t k = 0; k < halfSize_; ++k)
        re[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * invHalfSize_;
}
