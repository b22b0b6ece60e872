#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// An ordered list of pointers to items it does not know how to free: the optional release event
// is called for every item when the list is cleared or destroyed (a list that owns its items
// frees them there; a list of pointers into a block owned elsewhere has none).
template <class T>
class TPointerList {
public:
    using TReleaseEvent = std::function<void(T* item)>;

    explicit TPointerList(TReleaseEvent onRelease = {}) : onRelease_(std::move(onRelease)) {}
    ~TPointerList() { Clear(); }
    TPointerList(const TPointerList&) = delete;
    TPointerList& operator=(const TPointerList&) = delete;

    // Appends the item; returns its index.
    std::int32_t Add(T* item)
    {
        items_.push_back(item);
        return static_cast<std::int32_t>(items_.size() - 1);
    }
    // The item at `index`; null for an index below 0 or not below the count.
    T* Items(std::int32_t index) const
    {
        return index >= 0 && std::size_t(index) < items_.size() ? items_[std::size_t(index)]
                                                                : nullptr;
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // Releases every item, in order, then empties the list.
    void Clear()
    {
        if (onRelease_)
            for (T* item : items_)
                onRelease_(item);
        items_.clear();
    }

private:
    TReleaseEvent onRelease_;
    std::vector<T*> items_;
};
