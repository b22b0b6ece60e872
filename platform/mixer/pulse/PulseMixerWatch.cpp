/*
 * Keeps the last known mixer state and posts the differences to the window each time a server
 * event leads to a fresh reading. At most one reading runs at a time. An event that arrives during
 * a reading marks it stale, so one more reading follows.
 */
#include "platform/mixer/pulse/PulseMixerWatch.h"

#include "platform/mixer/pulse/PulseMixerLayout.h"

namespace platform::mixer {

PulseMixerWatch::PulseMixerWatch(pulse::Connection& connection, MixerHandle handle,
                                 NotificationWindow& window)
    : connection_(connection),
      handle_(handle),
      window_(window)
{
    const auto facilities = static_cast<pa_subscription_mask_t>(
        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    subscription_ = connection_.Subscribe(
        facilities, [this](pa_subscription_event_type_t, std::uint32_t) { Refresh(); });
    // Without a subscription no reading is started, and Watching stays false.
    if (subscription_ == 0)
        return;
    Refresh();
    connection_.WaitFor([this] { return known_.has_value(); });
}

PulseMixerWatch::~PulseMixerWatch()
{
    if (subscription_ != 0)
        connection_.Unsubscribe(subscription_);
}

void PulseMixerWatch::Refresh()
{
    if (read_ && !read_->Finished()) {
        stale_ = true;
        return;
    }
    // The finished read may be the one whose callback is running right now, through Compare, so it
    // is parked in spent_ rather than destroyed.
    spent_ = std::move(read_);
    read_ = std::make_unique<PulseStateRead>(
        connection_, [this](std::optional<PulseMixerState> state) { Compare(std::move(state)); });
}

void PulseMixerWatch::Compare(std::optional<PulseMixerState> state)
{
    // A failed reading changes and posts nothing; the first successful one only becomes the
    // baseline for later comparisons.
    if (state) {
        if (known_)
            for (const MixerChange& change : PulseMixerLayout::ChangesBetween(*known_, *state))
                window_.Post({change.kind, handle_, change.id});
        known_ = std::move(state);
        // The first reading is waited for by the constructor.
        connection_.Signal();
    }
    // A reading asked for while this one ran starts now, from inside the finished read's callback.
    if (stale_) {
        stale_ = false;
        Refresh();
    }
}

}  // namespace platform::mixer
