#pragma once

#include <atomic>

namespace platform {

// Puts a service in place of a layer's own for the object's lifetime (tests: a scripted backend,
// a server of the test's own). Not nested across threads.
template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service& service) : previous_(Slot().exchange(&service)) {}
    ~ScopedService() { Slot().store(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    // The service put in place last; null when none is, and the layer uses its own.
    static Service* Current() { return Slot().load(); }

private:
    static std::atomic<Service*>& Slot()
    {
        static std::atomic<Service*> slot{nullptr};
        return slot;
    }

    Service* previous_;
};

}  // namespace platform
