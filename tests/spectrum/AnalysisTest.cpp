/*
 * Checks SpectrumAnalysis, which feeds a block of 16-bit frames to two transforms and posts one
 * entry per channel to its spectra list. Frames builds little-endian interleaved blocks from one
 * function per channel. Analyse passes a block together with its byte count. The tests cover the
 * default analysers, the transform size chosen from a rate, the band values for a constant and for
 * a sinusoid, the order in which stereo channels are posted, and the band count of a smaller
 * transform.
 */
#include "spectrum/SpectrumAnalysis.h"

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Interleaved 16-bit frames; each channel's value comes from its function of the frame index.
template <class Left, class Right>
QByteArray Frames(int count, int channels, Left left, Right right)
{
    // Two bytes per sample and channel, so 512 mono frames make 1024 bytes.
    QByteArray bytes(count * channels * 2, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    for (int i = 0; i < count; ++i) {
        qToLittleEndian<qint16>(static_cast<qint16>(left(i)), out);
        out += 2;
        // The right function is called only for stereo, so mono blocks ignore it.
        if (channels == 2) {
            qToLittleEndian<qint16>(static_cast<qint16>(right(i)), out);
            out += 2;
        }
    }
    return bytes;
}

void Analyse(SpectrumAnalysis& analysis, const QByteArray& block)
{
    analysis.AnalyseBlock(block.constData(), static_cast<std::int32_t>(block.size()));
}

}  // namespace

TEST(Analysis, StartsWithTwoGaussian512PointAnalysers)
{
    SpectrumAnalysis analysis;
    EXPECT_EQ(analysis.FFTSpectrum1().BufferSize(), 512);
    EXPECT_EQ(analysis.FFTSpectrum2().Window(), fwGaussian);
    EXPECT_EQ(analysis.FFTSpectrum2().Tag(), 1);
}

TEST(Analysis, TransformSizeFollowsTheRate)
{
    SpectrumAnalysis analysis;
    // Expected powers: 11025 gives 7 (128 points), 22050 gives 8, and 44100, 8000 and 48000 all
    // give 9 (512 points).
    for (auto [rate, power] :
         {std::pair{11025, 7}, {22050, 8}, {44100, 9}, {8000, 9}, {48000, 9}}) {
        analysis.SetFFTSize(rate);
        EXPECT_EQ(analysis.FFTSpectrum1().Power(), power) << rate;
        EXPECT_EQ(analysis.FFTSpectrum2().Power(), power) << rate;
    }
}

TEST(Analysis, ConstantFullScaleGivesHalfOfItInBandZero)
{
    SpectrumAnalysis analysis;
    analysis.SetChannels(1);
    analysis.FFTSpectrum1().SetWindow(fwNone);
    Analyse(analysis, Frames(
                          512, 1, [](int) { return 32767; }, [](int) { return 0; }));
    ASSERT_EQ(analysis.Spectra().Count(), 1);
    const TSpectrumEntry& entry = analysis.Spectra().Items(0);
    EXPECT_EQ(entry.Channel, 0);
    EXPECT_EQ(entry.BandCount, 9);
    // Nine bands come from a 512-point transform. Band 0 holds half the constant, 32767 / 2 =
    // 16383.5, and the other bands stay near zero.
    EXPECT_FLOAT_EQ(entry.Bands[0], 16383.5f);
    for (int b = 1; b < 9; ++b)
        EXPECT_NEAR(entry.Bands[b], 0, 0.01) << b;
}

TEST(Analysis, SinusoidOnBinEightLandsInBandFour)
{
    SpectrumAnalysis analysis;
    analysis.SetChannels(1);
    analysis.FFTSpectrum1().SetWindow(fwNone);
    const auto tone = [](int i) {
        // The tone has exactly eight cycles in 512 samples, so all of it falls on bin 8. Both
        // channels get the tone, but a mono analysis reads only the first one.
        return std::lround(1000 * std::sin(2 * std::numbers::pi * 8 * i / 512));
    };
    Analyse(analysis, Frames(512, 1, tone, tone));
    const TSpectrumEntry& entry = analysis.Spectra().Items(0);
    EXPECT_NEAR(entry.Bands[4], 1000, 2);
    for (int b : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_NEAR(entry.Bands[b], 0, 2) << b;
}

TEST(Analysis, StereoBlocksPostChannelTwoFirstAndUseOnlyTheFirstFrames)
{
    SpectrumAnalysis analysis;
    for (auto* fft : {&analysis.FFTSpectrum1(), &analysis.FFTSpectrum2()})
        fft->SetWindow(fwNone);

    // 100 frames of a constant: the rest of the 512 inputs stay zero, so band 0 shrinks with it.
    Analyse(analysis, Frames(
                          100, 2, [](int) { return 1000; }, [](int) { return -2000; }));
    ASSERT_EQ(analysis.Spectra().Count(), 2);
    EXPECT_EQ(analysis.Spectra().Items(0).Channel, 1);
    EXPECT_EQ(analysis.Spectra().Items(1).Channel, 0);
    // Worked numbers: 1000 over 100 of the 512 inputs gives 1000 * 100 / 512 ≈ 195.31, and band 0
    // holds half of that, ≈ 97.66. The right channel's magnitude of 2000 gives ≈ 195.31. Entry 1
    // is channel 0 because channel 1 is posted first.
    EXPECT_NEAR(analysis.Spectra().Items(1).Bands[0], 1000 * 100 / 512.0 / 2, 0.01);
    EXPECT_NEAR(analysis.Spectra().Items(0).Bands[0], 2000 * 100 / 512.0 / 2, 0.01);

    // 2000 frames whose tail differs: only the first 512 count.
    analysis.Spectra().Clear();
    Analyse(analysis,
            Frames(
                2000, 2, [](int i) { return i < 512 ? 1000 : 30000; }, [](int) { return 0; }));
    // The left channel is 1000 for the first 512 frames, so band 0 is 1000 / 2 = 500. The 30000s
    // after frame 512 would have raised it. The right channel is zero throughout.
    EXPECT_NEAR(analysis.Spectra().Items(1).Bands[0], 500, 0.01);
    EXPECT_NEAR(analysis.Spectra().Items(0).Bands[0], 0, 0.01);
}

TEST(Analysis, SmallerTransformsPostFewerBands)
{
    SpectrumAnalysis analysis;
    analysis.SetFFTSize(11025);
    Analyse(analysis, Frames(
                          128, 2, [](int) { return 1; }, [](int) { return 1; }));
    // At 11025 the power is 7, a 128-point transform, which posts 7 bands rather than 9.
    EXPECT_EQ(analysis.Spectra().Items(0).BandCount, 7);
}
