#pragma once

#include <cstdint>

// The window functions applied before a transform. The ordinal values are fixed.
enum TdspWindow : std::uint8_t {
    fwNone = 0,
    fwHamming = 1,
    fwHanning = 2,
    fwBlackman = 3,
    fwGaussian = 4,
    fwWelch = 5,
    fwParzen = 6,
};

// The coefficient of point i (0 <= i < n) of window w for size n, computed in extended precision
// and rounded to single. The cosine windows divide by n (periodic, peak at n / 2); Welch and
// Parzen use n + 1 and are centred on n / 2 as well. Unknown values give 1.
float WindowValue(TdspWindow w, int i, int n);

// table[i] = WindowValue(w, i, n) for i = 0..n-1.
void FillWindowTable(TdspWindow w, float* table, int n);
