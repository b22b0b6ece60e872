#pragma once

#include <cstdint>
#include <functional>

class QObject;
class IdeAudioSubject;
class IdeAudioObserver;
namespace platform {
class Exception;
}

// The events of the audio components. Buffers are valid only during the call.
// Open and close notifications (BeforeOpen, AfterClose, ...): the sender is the component.
using TNotifyEvent = std::function<void(QObject* sender)>;
using TBufferEvent =
    std::function<void(QObject* sender, const void* audioData, std::int32_t audioDataSize)>;
using TAbortableBufferEvent = std::function<void(QObject* sender, const void* audioData,
                                                 std::int32_t audioDataSize, bool& abort)>;
// Offered an observer's failure; clearing raiseException absorbs it and the pass goes on.
using TObserverErrorEvent = std::function<void(IdeAudioSubject* sender, IdeAudioObserver* observer,
                                               platform::Exception& error, bool& raiseException)>;
// Offered a control's background painting; setting handled keeps the control from filling it.
using THandledEvent = std::function<void(QObject* sender, bool& handled)>;
