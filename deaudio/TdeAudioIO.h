#pragma once

#include "deaudio/BufferPool.h"
#include "deaudio/IdeAudioInterfaces.h"
#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deAudioEvents.h"
#include "platform/audio/NotificationWindow.h"

#include <QObject>

#include <cstdint>
#include <memory>

// The base of the wave device components (TdeAudioIn, TdeAudioOut): the format the device is
// opened with, the open/close life cycle with its four events, the pool of buffer memory and the
// notification window through which the device reports to the thread that created the component.
//
// Open: BeforeOpen, the device is opened (OpenDevice), Active becomes true, AfterOpen. Close:
// BeforeClose, the device is closed (CloseDevice, still active), the pool is freed, Active
// becomes false, AfterClose. Both do nothing when already in the wanted state; a failure leaves
// Active as it was and skips the After event.
//
// Thread: everything, events included, runs on the thread that created the component; the
// device's reports are handled there by the event loop, after the call that caused them has
// returned. A handler may close the component, but must not destroy it (use deleteLater).
class TdeAudioIO : public QObject, public IdeAudioInterfaces {
public:
    explicit TdeAudioIO(QObject* owner);
    ~TdeAudioIO() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    void Open();
    void Close();

    // The step that follows setting the component's stored properties: opens the device when
    // AutoOpen is set. The creating code calls it once.
    void Loaded();

    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool value) { autoOpen_ = value; }
    std::uint8_t BufferCount() const { return bufferCount_; }
    virtual void SetBufferCount(std::uint8_t value) { bufferCount_ = value; }

    // The format the device is opened with. Setting it copies the given one at any time; an open
    // device keeps the format it was opened with.
    TdeWaveFormat& Format() { return format_; }
    const TdeWaveFormat& Format() const { return format_; }
    void SetFormat(const TdeWaveFormat& value) { format_.Assign(value); }

    const TNotifyEvent& AfterClose() const { return afterClose_; }
    void SetAfterClose(TNotifyEvent handler) { afterClose_ = std::move(handler); }
    const TNotifyEvent& AfterOpen() const { return afterOpen_; }
    void SetAfterOpen(TNotifyEvent handler) { afterOpen_ = std::move(handler); }
    const TNotifyEvent& BeforeClose() const { return beforeClose_; }
    void SetBeforeClose(TNotifyEvent handler) { beforeClose_ = std::move(handler); }
    const TNotifyEvent& BeforeOpen() const { return beforeOpen_; }
    void SetBeforeOpen(TNotifyEvent handler) { beforeOpen_ = std::move(handler); }

protected:
    // Opens the device, with Active still false. On failure it leaves nothing open and raises.
    virtual void OpenDevice() = 0;
    // Closes the device, with Active still true.
    virtual void CloseDevice() = 0;
    // Handles one report of the device (on the creating thread, from the event loop).
    virtual void WndProc(const platform::audio::Notification& notification);
    // Lets go of the device and every buffer without events or checks: after a failed open, or
    // when closing failed in a destructor. Does nothing when no device is open.
    virtual void AbandonDevice() noexcept = 0;

    // For the destructors of the classes that implement the device: closes a running device with
    // its events. An error on the way cannot leave a destructor; the device is let go anyway.
    void CloseForDestruction() noexcept;

    // The guards of the setters: EACMAudioIOError "Cannot perform this action while active." /
    // "... while not active.".
    void RequireInactive() const;
    void RequireActive() const;

    void* GetBuffer(std::uint32_t size) { return pool_.GetBuffer(size); }
    void ReleaseBuffer(void* address) { pool_.ReleaseBuffer(address); }
    void FreeBuffers() { pool_.FreeBuffers(); }

    // Keeps the pool's memory while a buffer is handed to event handlers that may close the
    // component.
    class ReportScope {
    public:
        explicit ReportScope(TdeAudioIO& component) : pool_(component.pool_) { pool_.Hold(); }
        ~ReportScope() { pool_.Unhold(); }
        ReportScope(const ReportScope&) = delete;
        ReportScope& operator=(const ReportScope&) = delete;

    private:
        deaudio::BufferPool& pool_;
    };

    platform::audio::NotificationWindow& NotificationWindow() { return *notificationWindow_; }

private:
    bool active_ = false;
    TNotifyEvent afterClose_;
    TNotifyEvent afterOpen_;
    bool autoOpen_ = true;
    TNotifyEvent beforeClose_;
    TNotifyEvent beforeOpen_;
    std::uint8_t bufferCount_ = 4;
    TdeWaveFormat format_;
    deaudio::BufferPool pool_;
    std::unique_ptr<platform::audio::NotificationWindow> notificationWindow_;
};
