#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One pending band spectrum of one channel.
struct TSpectrumEntry {
    static constexpr int MaxBands = 10;
    float Bands[MaxBands] = {};
    // How many of Bands were written: the analyser's Power when it was posted. An entry posted
    // before a restart at another transform size still reads right after it.
    int BandCount = 0;
    std::int32_t Channel = 0;  // the Tag of the analyser: 0 = channel 1, 1 = channel 2
};

// The band spectra waiting for the display, oldest first. Not locked by itself: its users hold
// the lock that guards it.
class TSpectrumList {
public:
    // Appends a new entry and returns it.
    TSpectrumEntry& Add();
    void Delete(int index);
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    TSpectrumEntry& Items(int index) { return *entries_[index]; }

private:
    std::vector<std::unique_ptr<TSpectrumEntry>> entries_;
};
