#include "deaudio/TdeAudioIO.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"

TdeAudioIO::TdeAudioIO(QObject* owner)
    : QObject(owner),
      notificationWindow_(std::make_unique<platform::audio::NotificationWindow>(
          [this](const platform::audio::Notification& notification) { WndProc(notification); }))
{
}

// The classes that implement the device close it in their own destructors (CloseForDestruction):
// here it can no longer be reached.
TdeAudioIO::~TdeAudioIO() = default;

void TdeAudioIO::SetActive(bool value)
{
    if (value == active_)
        return;
    if (value)
        Open();
    else
        Close();
}

void TdeAudioIO::Open()
{
    if (active_)
        return;
    FreeBuffers();
    if (beforeOpen_)
        beforeOpen_(this);
    OpenDevice();
    active_ = true;
    if (afterOpen_)
        afterOpen_(this);
}

void TdeAudioIO::Close()
{
    if (!active_)
        return;
    if (beforeClose_)
        beforeClose_(this);
    CloseDevice();
    FreeBuffers();
    active_ = false;
    if (afterClose_)
        afterClose_(this);
}

void TdeAudioIO::Loaded()
{
    if (autoOpen_)
        SetActive(true);
}

void TdeAudioIO::WndProc(const platform::audio::Notification&) {}

void TdeAudioIO::CloseForDestruction() noexcept
{
    try {
        Close();
    } catch (...) {
        // Nobody is left to tell; the device is let go below.
    }
    if (active_) {
        AbandonDevice();
        FreeBuffers();
        active_ = false;
    }
}

void TdeAudioIO::RequireInactive() const
{
    if (active_)
        throw EACMAudioIOError(SCannotPerformWhileActive);
}

void TdeAudioIO::RequireActive() const
{
    if (!active_)
        throw EACMAudioIOError(SCannotPerformWhileNotActive);
}
