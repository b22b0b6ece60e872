#pragma once

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// One connection to the sound server (PulseAudio, or PipeWire's pulse server), served by a
// libpulse threaded main loop. Every service that talks to the server (wave devices, mixer,
// capture) uses the process-wide connection from Shared() rather than opening its own.
//
// Threads: libpulse calls back on the connection's own loop thread with the loop lock held.
// Any other thread takes the lock (Connection::Lock) around every libpulse call it makes with
// this connection's objects, and must never wait for the loop thread while holding another lock
// that a callback takes.
namespace platform::pulse {

// How long a caller waits for the server before giving up: short, so that a machine without a
// sound server answers at once and a hung server never hangs the caller.
inline constexpr std::chrono::milliseconds ConnectTimeout{500};
inline constexpr std::chrono::milliseconds RequestTimeout{1000};

struct ServerInfo {
    std::string name;     // e.g. "pulseaudio"
    std::string version;  // e.g. "16.1" (PipeWire's pulse server reports its own version)
    std::string defaultSinkName;
    std::string defaultSourceName;

    // The version as a driver version word: major in the high byte, minor in the low byte.
    std::uint16_t VersionWord() const;
};

// The fields of the server's own description.
ServerInfo DescribeServer(const pa_server_info& server);

class Connection {
public:
    // Connects to `server` (a libpulse server string such as "unix:/run/x/native"; empty: the
    // server libpulse finds itself through PULSE_SERVER and the user's runtime folder). Never
    // starts a server. Returns null when none answers within `timeout`.
    static std::shared_ptr<Connection> Connect(const std::string& server,
                                               std::chrono::milliseconds timeout = ConnectTimeout);
    // The process-wide connection to the default server. A connection that was lost (the server
    // stopped) is replaced by a new one on the next call; null when no server can be reached.
    // Any thread.
    static std::shared_ptr<Connection> Shared();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pa_threaded_mainloop* Loop() const { return loop_; }
    pa_context* Context() const { return context_; }
    // False once the server has gone away; a lost connection never comes back.
    bool Alive() const { return alive_.load(std::memory_order_acquire); }

    // The loop lock, for any thread but the loop thread.
    class Lock {
    public:
        explicit Lock(const Connection& connection) : loop_(connection.loop_)
        {
            pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // With the lock held, outside the loop thread: waits until `done` holds, the connection is
    // lost, or `timeout` has passed; returns done(). Callbacks that make `done` true must call
    // Signal().
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = RequestTimeout);
    // With the lock held, outside the loop thread: waits for an operation to finish and releases
    // it; false when it was cancelled, failed to start (null) or timed out (it is cancelled).
    // The operation's own callback, if any, runs before this returns.
    bool Complete(pa_operation* operation, std::chrono::milliseconds timeout = RequestTimeout);
    // Wakes the threads waiting in WaitFor/Complete. Called from loop callbacks.
    void Signal() { pa_threaded_mainloop_signal(loop_, 0); }

    // The server's version and default devices; nothing when the server does not answer.
    // Takes the lock itself.
    std::optional<ServerInfo> QueryServerInfo();

    // Server events (sinks, sources, the server's defaults changed). `handler` runs on the loop
    // thread with the lock held, for every event of a facility in `mask`, until Unsubscribe.
    // Several services may subscribe at once: the context has one subscription, for all of them.
    // With the lock held, outside the loop thread; returns once the server has taken the
    // subscription, or 0 when it did not.
    using EventHandler =
        std::function<void(pa_subscription_event_type_t type, std::uint32_t index)>;
    std::uint64_t Subscribe(pa_subscription_mask_t mask, EventHandler handler);
    // With the lock held, outside the loop thread; the handler is not called again.
    void Unsubscribe(std::uint64_t subscription);

private:
    Connection();
    bool Start(const std::string& server, std::chrono::milliseconds timeout);
    // The union of the subscribers' masks.
    pa_subscription_mask_t SubscribedMask() const;

    struct Subscriber {
        pa_subscription_mask_t mask;
        EventHandler handler;
    };
    std::map<std::uint64_t, Subscriber> subscribers_;  // guarded by the loop lock
    std::uint64_t lastSubscription_ = 0;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::atomic<bool> alive_{false};
};

// The connection a service uses: the process-wide one to the default server, or, for a service
// made for a named server (tests), a connection of its own, made again once lost. Any thread.
class ServiceConnection {
public:
    // `server`: a libpulse server string; empty for the default server.
    explicit ServiceConnection(std::string server = {}) : server_(std::move(server)) {}

    // Null when no server can be reached.
    std::shared_ptr<Connection> Get();

private:
    const std::string server_;
    std::mutex mutex_;  // guards own_
    std::shared_ptr<Connection> own_;
};

}  // namespace platform::pulse
