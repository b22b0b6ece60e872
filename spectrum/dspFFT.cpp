// Built with -ffp-contract=off: a fused multiply-add would round once where the transform rounds
// twice, and the results would no longer be the exact single-precision ones. Vectorising
// (-O3) keeps every operation and its rounding.

#include "spectrum/dspFFT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

// The butterflies of step j = 0..half-1 of one group: the lower halves k, the upper halves
// m = k + half, the running factors (ur, ui) of each step.
inline void Butterflies(float* __restrict reK, float* __restrict imK, float* __restrict reM,
                        float* __restrict imM, const float* __restrict ur,
                        const float* __restrict ui, std::int32_t half)
{
    for (std::int32_t j = 0; j < half; ++j) {
        const float tr = ur[j] * reM[j] - ui[j] * imM[j];
        const float ti = ur[j] * imM[j] + ui[j] * reM[j];
        reM[j] = reK[j] - tr;
        imM[j] = imK[j] - ti;
        reK[j] = reK[j] + tr;
        imK[j] = imK[j] + ti;
    }
}

// A whole early stage, whose groups are too short for a loop of their own: the group length is
// known here, so each group's butterflies are laid out in full.
template <std::int32_t Half>
void SmallStage(float* re, float* im, const float* ur, const float* ui, std::int32_t n)
{
    for (std::int32_t group = 0; group < n; group += 2 * Half)
        Butterflies(re + group, im + group, re + group + Half, im + group + Half, ur, ui, Half);
}

}  // namespace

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
    // Stage s starts at index 2^s - 1 and holds its 2^s running factors.
    twiddleRe_.resize(bufferSize_ - 1);
    twiddleIm_.resize(bufferSize_ - 1);
    for (int s = 0; s < power_; ++s) {
        const double angle = std::numbers::pi / static_cast<double>(1 << s);
        cosTable_[s] = static_cast<float>(std::cos(angle));
        sinTable_[s] = static_cast<float>(std::sin(angle));
        // The step factor (wr, d * wi) with direction d = +1; the running factor starts at
        // (1, 0) and advances by one complex multiplication per step, rounded to single.
        const float wr = cosTable_[s];
        const float wi = sinTable_[s];
        float ur = 1.0f;
        float ui = 0.0f;
        const std::int32_t half = 1 << s;
        for (std::int32_t j = 0; j < half; ++j) {
            twiddleRe_[half - 1 + j] = ur;
            twiddleIm_[half - 1 + j] = ui;
            const float nextUr = ur * wr - ui * wi;
            ui = ui * wr + ur * wi;
            ur = nextUr;
        }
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
    // The bit-reversed copy and the first stage in one pass: each pair is butterflied as it is
    // fetched, with the first stage's factor (1, 0) from the recurrence.
    const std::int32_t* const reverse = bitReverse_.data();
    const float ur0 = twiddleRe_[0];
    const float ui0 = twiddleIm_[0];
    for (std::int32_t k = 0; k < n; k += 2) {
        const float reK = realIn_[reverse[k]];
        const float imK = imagIn_[reverse[k]];
        const float reM = realIn_[reverse[k + 1]];
        const float imM = imagIn_[reverse[k + 1]];
        const float tr = ur0 * reM - ui0 * imM;
        const float ti = ur0 * imM + ui0 * reM;
        re[k + 1] = reK - tr;
        im[k + 1] = imK - ti;
        re[k] = reK + tr;
        im[k] = imK + ti;
    }

    for (int s = 1; s < power_; ++s) {
        const std::int32_t half = 1 << s;
        const std::int32_t span = half << 1;
        // The running factor of step j, as the recurrence produced it when the tables were built.
        const float* const ur = twiddleRe_.data() + half - 1;
        const float* const ui = twiddleIm_.data() + half - 1;
        // Each butterfly's arithmetic does not depend on the order in which the butterflies run;
        // with j innermost the loop runs over contiguous memory and vectorises.
        switch (half) {
        case 2: SmallStage<2>(re, im, ur, ui, n); break;
        case 4: SmallStage<4>(re, im, ur, ui, n); break;
        default:
            for (std::int32_t group = 0; group < n; group += span)
                Butterflies(re + group, im + group, re + group + half, im + group + half, ur, ui,
                            half);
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
