/*
 * Window coefficients are computed one point at a time in long double and then rounded to float.
 * FillWindowTable is what the analyser calls to rebuild its window table whenever Power or Window
 * changes.
 */
#include "spectrum/dspWindow.h"

#include <cmath>
#include <numbers>

float WindowValue(TdspWindow w, int i, int n)
{
    const long double pi = std::numbers::pi_v<long double>;
    const long double li = i;
    const long double ln = n;
    // For n = 4, x takes the values -0.8, -0.4, 0 and 0.4, so it is zero at i = n / 2.
    const long double x = (2 * li - ln) / (ln + 1);
    long double value = 1;
    switch (w) {
    case fwHamming: value = 0.54L - 0.46L * std::cos(2 * pi * li / ln); break;
    case fwHanning: value = 0.5L - 0.5L * std::cos(2 * pi * li / ln); break;
    case fwBlackman:
        value = 0.42L - 0.5L * std::cos(2 * pi * li / ln) + 0.08L * std::cos(4 * pi * li / ln);
        break;
    case fwGaussian: {
        const long double d = 2 * li - ln;
        // The exponent is -(2i - n)^2 / (2 n^2), so at i = 0 the value is exp(-0.5), about 0.607,
        // for any n.
        value = std::exp(-0.5L * d * d / (ln * ln));
        break;
    }
    case fwWelch: value = 1 - x * x; break;
    case fwParzen: value = 1 - std::fabs(x); break;
    default: break;
    }
    return static_cast<float>(value);
}

void FillWindowTable(TdspWindow w, float* table, int n)
{
    for (int i = 0; i < n; ++i)
        table[i] = WindowValue(w, i, n);
}
