#include "platform/audio/NotificationWindow.h"

#include <QMetaObject>

namespace platform::audio {

void NotificationWindow::Post(const Notification& notification)
{
    // A queued call is delivered by this object's thread's event loop, or dropped with the object.
    QMetaObject::invokeMethod(
        this, [this, notification] { handler_(notification); }, Qt::QueuedConnection);
}

}  // namespace platform::audio
