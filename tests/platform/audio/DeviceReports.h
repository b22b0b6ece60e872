/*
 * Provides two shared helpers for the wave-service tests: a notification window and a set of
 * buffers with their headers. The window's callback appends each notification and the clock's
 * elapsed milliseconds to two parallel vectors, and `Done`, `DoneAtMs` and `Has` search that log.
 * A test passes `window` to an open call, runs events, then queries. The clock starts in the
 * constructor, so every stamp counts from the moment the struct was created.
 */
#pragma once

#include "platform/audio/WaveService.h"

#include <QElapsedTimer>

#include <cstdint>
#include <vector>

namespace testsupport {

// A notification window that logs what it receives, with the time since its creation.
struct DeviceReports {
    DeviceReports() { clock.start(); }

    std::vector<platform::audio::Notification> received;
    // Entry i is the clock reading when notification i arrived; DoneAtMs relies on this vector
    // growing in step with `received`.
    std::vector<qint64> receivedAtMs;
    QElapsedTimer clock;
    // The callback captures `this`, so the struct must stay at one address while the window can be
    // called; a copy's window would still write into the original object.
    platform::audio::NotificationWindow window{[this](const platform::audio::Notification& n) {
        received.push_back(n);
        receivedAtMs.push_back(clock.elapsed());
    }};

    // Keeps arrival order, so a test can compare the result with queue order; a header reported
    // twice appears twice.
    std::vector<platform::audio::WaveHeader*> Done() const
    {
        std::vector<platform::audio::WaveHeader*> done;
        for (const platform::audio::Notification& n : received)
            if (n.kind == platform::audio::Notification::Kind::Done)
                done.push_back(n.header);
        return done;
    }
    // When `header` was reported done; -1 if it was not.
    qint64 DoneAtMs(const platform::audio::WaveHeader* header) const
    {
        // Returns the stamp of the first Done report for `header`; later reports of the same
        // header are not seen.
        for (std::size_t i = 0; i < received.size(); ++i)
            if (received[i].kind == platform::audio::Notification::Kind::Done
                && received[i].header == header)
                return receivedAtMs[i];
        return -1;
    }
    bool Has(platform::audio::Notification::Kind kind) const
    {
        for (const platform::audio::Notification& n : received)
            if (n.kind == kind)
                return true;
        return false;
    }
};

// Buffers with their headers, for one device.
struct DeviceBuffers {
    // Each header points at its own zero-filled vector in `data`, sized once here, so the pointers
    // stay valid as long as `data` is not resized; `loops` is set to 1 on every header.
    DeviceBuffers(int count, std::uint32_t size)
        : data(count, std::vector<std::uint8_t>(size)),
          headers(count)
    {
        for (int i = 0; i < count; ++i) {
            headers[i].data = data[i].data();
            headers[i].bufferLength = size;
            headers[i].loops = 1;
        }
    }
    std::vector<platform::audio::WaveHeader*> All()
    {
        std::vector<platform::audio::WaveHeader*> all;
        for (platform::audio::WaveHeader& header : headers)
            all.push_back(&header);
        return all;
    }
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<platform::audio::WaveHeader> headers;
};

}  // namespace testsupport
