/*
 * Checks TdspFFT, a radix-2 transform whose size is set by a power or by a buffer size. Process
 * windows the input before transforming it, and CalcMagnitudes turns the outputs into amplitudes.
 * The size tests check clamping and rounding, and check that writing the current size keeps the
 * data. The window tests check WindowValue and the table that is refilled for a new size. Accuracy
 * is checked twice: against a long double direct transform within a rounding bound, and bit for
 * bit against ReferenceTransform, which repeats the single-precision steps.
 */
#include "spectrum/dspFFT.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>

TEST(FFT, PowerAndBufferSizeAreClamped)
{
    const struct {
        int power, expected;
    } powers[] = {{20, 15}, {0, 2}, {2, 2}, {10, 10}, {-3, 2}};
    for (const auto& c : powers) {
        TdspFFT fft;
        fft.SetPower(c.power);
        EXPECT_EQ(fft.Power(), c.expected) << c.power;
        EXPECT_EQ(fft.BufferSize(), 1 << c.expected);
        EXPECT_EQ(fft.HalfSize(), 1 << (c.expected - 1));
    }
    const struct {
        int size, expected;
    } sizes[] = {{1000, 512}, {3, 4}, {100000, 32768}, {1, 4}, {1024, 1024}, {1023, 512}};
    for (const auto& c : sizes) {
        TdspFFT fft;
        fft.SetBufferSize(c.size);
        EXPECT_EQ(fft.BufferSize(), c.expected) << c.size;
    }
}

TEST(FFT, WritingTheCurrentSizeKeepsTheData)
{
    TdspFFT fft;
    EXPECT_EQ(fft.Power(), 9);
    EXPECT_EQ(fft.Window(), fwNone);
    fft.RealIn()[5] = 42;
    // The default is 512 points, so setting it again by power and by size leaves the input as it
    // was.
    fft.SetPower(9);
    fft.SetBufferSize(512);
    EXPECT_EQ(fft.RealIn()[5], 42);
    fft.SetPower(8);
    EXPECT_EQ(fft.RealIn()[5], 0) << "a new size starts from zeros";
}

TEST(FFT, WindowCoefficientsAtTheEdgeAndTheCentre)
{
    const struct {
        TdspWindow window;
        float atZero, atCentre;
    } windows[] = {
        {fwNone, 1, 1},
        {fwHamming, 0.08f, 1},
        {fwHanning, 0, 1},
        {fwBlackman, 0, 1},
        {fwGaussian, 0.60653066f, 1},
        {fwWelch, 1 - (512.0f / 513) * (512.0f / 513), 1},
        {fwParzen, 1 - 512.0f / 513, 1},
    };
    for (const auto& c : windows) {
        EXPECT_NEAR(WindowValue(c.window, 0, 512), c.atZero, 1e-6) << int(c.window);
        EXPECT_NEAR(WindowValue(c.window, 256, 512), c.atCentre, 1e-6) << int(c.window);
    }
    TdspFFT fft;
    fft.SetWindow(fwHanning);
    EXPECT_EQ(fft.WindowTable()[128], WindowValue(fwHanning, 128, 512));
    fft.SetPower(4);
    EXPECT_EQ(fft.WindowTable()[4], WindowValue(fwHanning, 4, 16)) << "refilled for the new size";
}

TEST(FFT, MatchesADirectTransformInLongDouble)
{
    for (int power : {2, 5, 9, 12}) {
        TdspFFT fft;
        fft.SetPower(power);
        const int n = fft.BufferSize();
        std::mt19937 random(power);
        std::uniform_real_distribution<float> sample(-32768, 32767);
        std::vector<float> input(n);
        for (int i = 0; i < n; ++i)
            fft.RealIn()[i] = input[i] = sample(random);
        fft.Process();

        const long double pi = std::numbers::pi_v<long double>;
        std::vector<std::complex<long double>> root(n);
        for (int m = 0; m < n; ++m)
            root[m] = std::polar(1.0L, 2 * pi * m / n);
        long double worst = 0;
        for (int k = 0; k < n; ++k) {
            std::complex<long double> sum = 0;
            for (int i = 0; i < n; ++i)
                sum += static_cast<long double>(input[i]) * root[(static_cast<long>(i) * k) % n];
            worst = std::max(
                worst,
                std::abs(sum - std::complex<long double>(fft.RealOut()[k], fft.ImagOut()[k])));
        }
        // Single precision keeps about 7 digits of the largest value (about 32768 * sqrt(n) for
        // noise); the twiddle recurrence adds a rounding per step within a stage, so the error
        // grows with n as well as with the number of stages.
        const double largest = 32768 * std::sqrt(n);
        // Worked numbers for n = 512 (power 9): largest = 32768 * sqrt(512) ≈ 741455. The bound is
        // largest * FLT_EPSILON (≈ 1.19e-7) * (9 + 64), about 6.45.
        EXPECT_LT(worst, largest * FLT_EPSILON * (power + n / 8)) << "N = " << n;
    }
}

namespace {

// The transform exactly as described, step by step: bit-reversed copy, then per stage the running
// factor advanced by the recurrence after each j, with k running over the groups.
void ReferenceTransform(int power, const std::vector<float>& realIn, std::vector<float>& re,
                        std::vector<float>& im)
{
    const int n = 1 << power;
    re.assign(n, 0);
    im.assign(n, 0);
    // Each output index reads the input at its bit-reversed index: for power 3, i = 1 (001) reads
    // input 4 (100).
    for (int i = n - 1; i >= 0; --i) {
        int reversed = 0;
        for (int bit = 0; bit < power; ++bit)
            reversed |= ((i >> bit) & 1) << (power - 1 - bit);
        re[i] = realIn[reversed];
    }
    for (int s = 0; s < power; ++s) {
        const int h = 1 << s;
        const int span = 2 * h;
        // This is the step factor e^(iπ/h) for the stage. (ur, ui) starts at 1 and is multiplied
        // by it after each j, so rounding builds up step by step rather than being computed
        // directly.
        const float wr = static_cast<float>(std::cos(std::numbers::pi / h));
        const float wi = static_cast<float>(std::sin(std::numbers::pi / h));
        float ur = 1, ui = 0;
        for (int j = 0; j < h; ++j) {
            for (int k = j; k < n; k += span) {
                const int m = k + h;
                volatile float a = ur * re[m];  // volatile: one rounding per product
                volatile float b = ui * im[m];
                const float tr = a - b;
                volatile float c = ur * im[m];
                volatile float d = ui * re[m];
                const float ti = c + d;
                // Butterfly: k gets the sum and m = k + h gets the difference. The product (tr,
                // ti) is taken from the old value at m before either value is overwritten.
                re[m] = re[k] - tr;
                im[m] = im[k] - ti;
                re[k] = re[k] + tr;
                im[k] = im[k] + ti;
            }
            // A complex multiply of (ur, ui) by (wr, wi). Each product is rounded to float before
            // the sum, so the factor drifts the same way the transform's factor is expected to.
            volatile float p = ur * wr, q = ui * wi, r = ui * wr, t = ur * wi;
            ur = p - q;
            ui = r + t;
        }
    }
}

}  // namespace

TEST(FFT, FollowsTheSinglePrecisionStepsToTheBit)
{
    for (int power = 2; power <= 12; ++power) {
        TdspFFT fft;
        fft.SetPower(power);
        fft.SetWindow(fwHanning);
        const int n = fft.BufferSize();
        std::mt19937 random(power);
        std::uniform_int_distribution<int> sample(-32768, 32767);
        std::vector<float> windowed(n);
        for (int i = 0; i < n; ++i) {
            fft.RealIn()[i] = static_cast<float>(sample(random));
            // The window is applied in float here, so the reference transforms the same rounded
            // input values that Process is expected to use.
            windowed[i] = fft.RealIn()[i] * WindowValue(fwHanning, i, n);
        }
        fft.Process();
        std::vector<float> re, im;
        ReferenceTransform(power, windowed, re, im);
        // memcmp requires identical bits rather than near values, so any change in the order of
        // the arithmetic would make it fail.
        EXPECT_EQ(std::memcmp(fft.RealOut(), re.data(), n * sizeof(float)), 0) << "N = " << n;
        EXPECT_EQ(std::memcmp(fft.ImagOut(), im.data(), n * sizeof(float)), 0) << "N = " << n;
    }
}

TEST(FFT, MagnitudesAreScaledToTheInputUnit)
{
    TdspFFT fft;
    const int n = fft.BufferSize();
    for (int i = 0; i < n; ++i)
        fft.RealIn()[i] = 1000 * std::cos(2 * std::numbers::pi * 8 * i / n) + 300;
    fft.Process();
    fft.CalcMagnitudes();
    EXPECT_NEAR(fft.RealOut()[8], 1000, 0.01) << "a sinusoid's amplitude";
    // The cosine has exactly eight cycles in 512 points, so bin 8 holds its amplitude of 1000, and
    // bin 0 holds half of the 300 offset, which is 150.
    EXPECT_NEAR(fft.RealOut()[0], 150, 0.01) << "half a constant, from the quartered DC bin";
    EXPECT_NEAR(fft.RealOut()[9], 0, 0.01);
}
