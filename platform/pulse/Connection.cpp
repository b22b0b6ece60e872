/*
 * Owns one libpulse context on a threaded main loop: Start creates both, connects, and waits for
 * the ready state, while the state callback keeps alive_ current and wakes waiters. The blocking
 * helpers build on WaitFor, which sleeps on the loop's condition until a predicate holds, a timer
 * fires or the context fails; Complete and QueryServerInfo wait on operations through it.
 * Subscriptions share the context's single subscribe callback, which hands each event to the
 * subscribers whose mask covers its facility, and the mask sent to the server is the union of all
 * of them.
 */
#include "platform/pulse/Connection.h"

#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>

#include <QCoreApplication>

#include <mutex>

namespace platform::pulse {

namespace {

std::string ApplicationName()
{
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName().toStdString();
    return "Vesk";
}

}  // namespace

// Digits are read up to the first non-digit, and each part is capped at 255; parsing stops at a
// part with no digits or one not followed by a dot. For "16.1" the parts are 16 and 1, giving 16
// << 8 | 1 = 0x1001; "16" gives 0x1000, and "300.2" gives 0xFF02.
std::uint16_t ServerInfo::VersionWord() const
{
    // "16.1", "15.0.0", "16.1-rebootstrapped": the first two numbers, each cut to a byte.
    unsigned parts[2] = {0, 0};
    std::size_t at = 0;
    for (unsigned& part : parts) {
        unsigned value = 0;
        bool digits = false;
        while (at < version.size() && version[at] >= '0' && version[at] <= '9') {
            value = std::min(value * 10 + unsigned(version[at] - '0'), 255u);
            digits = true;
            ++at;
        }
        if (!digits)
            break;
        part = value;
        if (at >= version.size() || version[at] != '.')
            break;
        ++at;
    }
    return static_cast<std::uint16_t>(parts[0] << 8 | parts[1]);
}

ServerInfo DescribeServer(const pa_server_info& server)
{
    ServerInfo info;
    info.name = server.server_name ? server.server_name : "";
    info.version = server.server_version ? server.server_version : "";
    info.defaultSinkName = server.default_sink_name ? server.default_sink_name : "";
    info.defaultSourceName = server.default_source_name ? server.default_source_name : "";
    return info;
}

Connection::Connection() = default;

std::shared_ptr<Connection> Connection::Connect(const std::string& server,
                                                std::chrono::milliseconds timeout)
{
    std::shared_ptr<Connection> connection(new Connection);
    if (!connection->Start(server, timeout))
        return nullptr;
    return connection;
}

// The static connection is replaced under the mutex when it is missing or lost, so concurrent
// callers share one reconnect; a failed connect leaves it null, and the next call tries again.
std::shared_ptr<Connection> Connection::Shared()
{
    static std::mutex mutex;
    static std::shared_ptr<Connection> current;
    const std::lock_guard guard(mutex);
    if (!current || !current->Alive())
        current = Connect({});
    return current;
}

// On any false return, the partly built loop and context are left to the destructor, which handles
// either being null.
bool Connection::Start(const std::string& server, std::chrono::milliseconds timeout)
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, ApplicationName().c_str());
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), nullptr, properties);
    pa_proplist_free(properties);
    if (!context_)
        return false;
    pa_context_set_state_callback(
        context_,
        [](pa_context* context, void* userdata) {
            auto* self = static_cast<Connection*>(userdata);
            const pa_context_state_t state = pa_context_get_state(context);
            // Any state but ready, the transitional states before it included, reads as not alive.
            self->alive_.store(state == PA_CONTEXT_READY, std::memory_order_release);
            self->Signal();
        },
        this);
    if (pa_context_connect(context_, server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr)
            < 0
        || pa_threaded_mainloop_start(loop_) < 0)
        return false;

    // The wait ends as soon as the context is ready, failed or terminated; the timeout bounds a
    // server that never answers.
    const Lock lock(*this);
    WaitFor(
        [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

Connection::~Connection()
{
    // The state callback is cleared under the lock before disconnecting, so the loop thread no
    // longer signals into this object; without a loop there is no thread to race with.
    if (context_) {
        if (loop_) {
            const Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
        } else {
            pa_context_disconnect(context_);
        }
    }
    if (loop_)
        pa_threaded_mainloop_stop(loop_);
    if (context_)
        pa_context_unref(context_);
    if (loop_)
        pa_threaded_mainloop_free(loop_);
}

bool Connection::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    struct Deadline {
        Connection* connection;
        bool passed = false;
    } deadline{this};
    // The deadline lives on this stack frame, and the timer is freed before returning, so its
    // callback cannot reach the deadline afterwards. A 500 ms timeout is scheduled 500000 µs after
    // now.
    pa_time_event* timer = pa_context_rttime_new(
        context_, pa_rtclock_now() + pa_usec_t(timeout.count()) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            auto* deadline = static_cast<Deadline*>(userdata);
            deadline->passed = true;
            deadline->connection->Signal();
        },
        &deadline);
    // A context that never got going cannot run timers; then there is nothing to wait for.
    if (!timer)
        return done();
    // The context's state is part of the condition: a lost server ends every wait at once.
    while (!done() && !deadline.passed && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        pa_threaded_mainloop_wait(loop_);
    pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    return done();
}

bool Connection::Complete(pa_operation* operation, std::chrono::milliseconds timeout)
{
    if (!operation)
        return false;
    // State changes of the operation wake the waiter; the callback is cleared before the reference
    // is dropped.
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* userdata) { static_cast<Connection*>(userdata)->Signal(); }, this);
    const bool finished = WaitFor(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, timeout);
    if (!finished)
        pa_operation_cancel(operation);
    // A cancelled operation, whether by the timeout here or otherwise, reports false.
    const bool succeeded = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    return succeeded;
}

std::optional<ServerInfo> Connection::QueryServerInfo()
{
    struct Query {
        Connection* connection;
        std::optional<ServerInfo> info;
    } query{this, std::nullopt};
    const Lock lock(*this);
    pa_operation* operation = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* server, void* userdata) {
            auto* query = static_cast<Query*>(userdata);
            if (server)
                query->info = DescribeServer(*server);
            query->connection->Signal();
        },
        &query);
    // Complete cancels an unfinished request before returning, so the callback cannot write into
    // query after this frame ends.
    if (!Complete(operation))
        return std::nullopt;
    return query.info;
}

std::uint64_t Connection::Subscribe(pa_subscription_mask_t mask, EventHandler handler)
{
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* userdata) {
            // Subscription masks have one bit per facility number: a sink event (facility 0)
            // matches bit 1, a source event (1) matches bit 2, and a server event (7) matches bit
            // 0x80.
            const auto facility = 1u << (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK);
            for (const auto& [id, subscriber] : static_cast<Connection*>(userdata)->subscribers_)
                if (subscriber.mask & facility)
                    subscriber.handler(type, index);
        },
        this);
    // Ids start at 1, so 0 stays free to mean failure.
    const std::uint64_t id = ++lastSubscription_;
    subscribers_[id] = Subscriber{mask, std::move(handler)};
    bool succeeded = false;
    // The server is sent the union of all masks, the new one included; the success flag is written
    // by the callback, which Complete runs before it returns.
    const bool done = Complete(pa_context_subscribe(
        context_, SubscribedMask(),
        [](pa_context*, int success, void* userdata) {
            *static_cast<bool*>(userdata) = success != 0;
        },
        &succeeded));
    if (done && succeeded)
        return id;
    // Dropping the failed subscriber also resends the mask without it.
    Unsubscribe(id);
    return 0;
}

void Connection::Unsubscribe(std::uint64_t subscription)
{
    // An unknown or already removed id is ignored.
    if (subscribers_.erase(subscription) == 0)
        return;
    // Nobody waits for the smaller subscription: events of dropped facilities find no handler.
    if (pa_operation* operation =
            pa_context_subscribe(context_, SubscribedMask(), nullptr, nullptr))
        pa_operation_unref(operation);
}

pa_subscription_mask_t Connection::SubscribedMask() const
{
    unsigned mask = PA_SUBSCRIPTION_MASK_NULL;
    for (const auto& [id, subscriber] : subscribers_)
        mask |= subscriber.mask;
    return static_cast<pa_subscription_mask_t>(mask);
}

std::shared_ptr<Connection> ServiceConnection::Get()
{
    // Only a service made for a named server keeps its own connection, remade under mutex_ when it
    // is missing or lost.
    if (server_.empty())
        return Connection::Shared();
    const std::lock_guard lock(mutex_);
    if (!own_ || !own_->Alive())
        own_ = Connection::Connect(server_);
    return own_;
}

}  // namespace platform::pulse
