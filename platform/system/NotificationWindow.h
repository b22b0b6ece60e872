#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace platform {

// The receiver of a service's reports (device notifications, mixer changes), living in the
// thread that created it. Reports posted from any thread are handled there one at a time by the
// event loop, in posting order, after the call that posted them has returned. Reports still queued
// when the window is destroyed are dropped. The handler may throw: the exception leaves through
// the event loop to the application's handler (QCoreApplication::notify).
template <class Notification>
class NotificationWindow : public QObject {
public:
    using Handler = std::function<void(const Notification&)>;

    explicit NotificationWindow(Handler handler) : handler_(std::move(handler)) {}

    // Any thread.
    void Post(const Notification& notification)
    {
        // A queued call is delivered by this object's thread's event loop, or dropped with it.
        QMetaObject::invokeMethod(
            this, [this, notification] { handler_(notification); }, Qt::QueuedConnection);
    }

private:
    Handler handler_;
};

}  // namespace platform
