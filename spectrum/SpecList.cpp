/*
 * Entries live on the heap, so a reference returned by Add survives later appends.
 */
#include "spectrum/SpecList.h"

TSpectrumEntry& TSpectrumList::Add()
{
    entries_.push_back(std::make_unique<TSpectrumEntry>());
    return *entries_.back();
}

void TSpectrumList::Delete(int index)
{
    entries_.erase(entries_.begin() + index);
}
