// The real transform against a direct DFT in long double, and its contract.

#include "platform/dsp/RealFft.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using platform::dsp::RealFft;

// These tests check RealFft against a direct DFT computed in long double, and they check its
// preconditions. Random real input of several power-of-two sizes goes through Magnitudes, and each
// bin from 0 to size/2 is compared with the hypotenuse of a DFT summed in long double. An impulse
// checks that the input buffer is left unchanged. Sizes and buffer lengths outside the contract
// must throw AssertionFailure.
TEST(RealFft, MatchesADirectTransform)
{
    for (const int size : {16, 256, 2048}) {
        // Seeding with the size makes each size's input the same on every run.
        std::mt19937 random(size);
        std::uniform_real_distribution<float> sample(-32768, 32767);
        std::vector<float> input(static_cast<std::size_t>(size));
        for (float& value : input)
            value = sample(random);
        RealFft fft(size);
        std::vector<float> magnitudes(std::size_t(fft.BinCount()));
        fft.Magnitudes(input, magnitudes);

        double largest = 0;
        // Bins run from 0 to size/2 inclusive, so BinCount is size/2 + 1, which is 33 for 64.
        for (int k = 0; k <= size / 2; ++k) {
            long double re = 0, im = 0;
            for (int n = 0; n < size; ++n) {
                const long double angle = -2 * std::numbers::pi_v<long double> * k * n / size;
                re += input[std::size_t(n)] * std::cos(angle);
                im += input[std::size_t(n)] * std::sin(angle);
            }
            const double expected = double(std::hypot(re, im));
            largest = std::max(largest, expected);
            // The tolerance grows with the size. For 2048 it is 2e-6 * 32768 * 2048, about 134.
            EXPECT_NEAR(magnitudes[std::size_t(k)], expected, 2e-6 * 32768 * size)
                << "size " << size << " bin " << k;
        }
        // At least one bin must be nonzero, so the comparison is never passed by all zeros.
        EXPECT_GT(largest, 0);
    }
}

TEST(RealFft, LeavesItsInputAsItWas)
{
    RealFft fft(64);
    std::vector<float> input(64, 0.0f);
    input[3] = 1;
    const std::vector<float> copy = input;
    std::vector<float> magnitudes(33);
    fft.Magnitudes(input, magnitudes);
    EXPECT_EQ(input, copy);
    for (const float magnitude : magnitudes)
        EXPECT_NEAR(magnitude, 1.0f, 1e-6f) << "an impulse has a flat spectrum";
}

TEST(RealFft, RefusesSizesThatAreNotPowersOfTwo)
{
    EXPECT_THROW(RealFft(1000), platform::AssertionFailure);
    // 8 is a power of two, yet it is still refused, so sizes that small are rejected as well.
    EXPECT_THROW(RealFft(8), platform::AssertionFailure);
    RealFft fft(16);
    std::vector<float> tooShort(15), magnitudes(9);
    // An input shorter than the transform size throws.
    EXPECT_THROW(fft.Magnitudes(tooShort, magnitudes), platform::AssertionFailure);
}
