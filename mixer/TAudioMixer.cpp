/*
 * Wraps one device of the platform mixer service: SetMixerId opens it, caches its capabilities and
 * builds the destination list, and the notification window forwards changes to the matching event.
 * ReadLineState and WriteLineState address a line by its position in destinations_ and in that
 * destination's connections, a source index of -1 meaning the destination itself. Both first
 * handle selection through the destination's multiplexer when a source is given, then walk the
 * line's own controls for volume and mute.
 */
#include "mixer/TAudioMixer.h"

#include "platform/system/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using platform::mixer::ControlDetails;
using platform::mixer::MixerControl;
using platform::mixer::MixerLine;
namespace mixer = platform::mixer;
constexpr std::uint32_t NoError = platform::mmresult::NoError;

bool Is(const MixerControl& control, std::uint32_t flag)
{
    return (control.flags & flag) != 0;
}

// The values of `control` on a line of `lineChannels` channels: one for a uniform control, one
// per channel otherwise, for each of its items when it has them.
ControlDetails DetailsOf(const MixerControl& control, std::uint32_t lineChannels)
{
    // A uniform control has one value for the whole line, so a uniform mute on a stereo line gets
    // 1 channel, not 2.
    return ControlDetails{control.controlId, Is(control, mixer::ControlUniform) ? 1 : lineChannels,
                          Is(control, mixer::ControlMultiple) ? control.multipleItems : 0};
}

// Room for the details' values; never empty, so that a value can be set before a write that the
// service then refuses.
std::vector<std::int32_t> ValuesFor(const ControlDetails& details)
{
    return std::vector<std::int32_t>(std::max<std::size_t>(details.ValueCount(), 1));
}

// The index of the item of multiplexer `details` that selects `line`, searched at every
// channels-th entry of the item texts; -1 when there is none or the texts cannot be read.
std::int32_t FindItem(mixer::MixerService& service, mixer::MixerHandle handle,
                      const ControlDetails& details, const MixerLine& line)
{
    std::vector<mixer::ListText> texts(details.ValueCount());
    if (service.GetControlListTexts(handle, details, texts) != NoError)
        return -1;
    // For 2 channels and 6 items the entries at 1, 3 and 5 are checked; for 1 channel every item
    // is.
    for (std::uint32_t item = details.channels - 1; item < details.multipleItems;
         item += details.channels)
        if (texts[item].param1 == line.lineId)
            return static_cast<std::int32_t>(item);
    return -1;
}

}  // namespace

// Notifications from the window reach WndProc through this lambda, which holds this; the window is
// owned by the mixer and is destroyed with it.
TAudioMixer::TAudioMixer(QObject* owner)
    : QObject(owner),
      service_(&mixer::CurrentMixerService()),
      notificationWindow_(std::make_unique<mixer::NotificationWindow>(
          [this](const mixer::Notification& notification) { WndProc(notification); }))
{
    // Without any device destinations_ still gets an empty list, so it is not null.
    mixerCount_ = static_cast<std::int32_t>(service_->MixerCount());
    if (mixerCount_ > 0)
        SetMixerId(0);
    else
        destinations_ = std::make_unique<TMixerDestinations>();
}

TAudioMixer::~TAudioMixer()
{
    Close();
}

void TAudioMixer::Close()
{
    if (handle_ != mixer::NoHandle) {
        service_->Close(handle_);
        handle_ = mixer::NoHandle;
    }
    // Close leaves no list at all; only SetMixerId sets destinations_ again.
    mixerId_ = -1;
    destinations_.reset();
}

void TAudioMixer::SetMixerId(std::int32_t value)
{
    // An index outside 0..mixerCount_-1 is ignored and the open device stays as it was.
    if (value < 0 || value >= mixerCount_)
        return;
    // The open device is closed first, so when every Open below fails the mixer is left with no
    // device, mixerId_ -1 and an empty destination list.
    Close();
    const auto id = static_cast<std::uint32_t>(value);
    // With notifications twice, as a driver may refuse the first time, then without them.
    if (service_->Open(handle_, id, notificationWindow_.get()) != NoError
        && service_->Open(handle_, id, notificationWindow_.get()) != NoError
        && service_->Open(handle_, id, nullptr) != NoError) {
        destinations_ = std::make_unique<TMixerDestinations>();
        return;
    }
    mixerId_ = value;
    mixer::MixerCaps caps;
    service_->GetDevCaps(id, caps);
    // Id 1 gets a fixed name; any other shows its number, for example "42 = Unknown".
    manufacturer_ = caps.manufacturerId == 1 ? QStringLiteral("Microsoft")
                                             : QString::number(caps.manufacturerId) + " = Unknown";
    driverVersion_ = caps.driverVersion;
    productId_ = caps.productId;
    // The name array need not hold a terminator, so strnlen stops at its size.
    productName_ = QString::fromUtf8(caps.productName,
                                     qsizetype(strnlen(caps.productName, sizeof caps.productName)));
    numberOfLine_ = static_cast<std::int32_t>(caps.destinations);
    BuildDestinations();
}

void TAudioMixer::BuildDestinations()
{
    // A destination whose line cannot be read is skipped, so positions can differ from the
    // service's indices: with three destinations and #1 unreadable, positions 0 and 1 hold
    // destinations 0 and 2.
    destinations_ = std::make_unique<TMixerDestinations>();
    for (std::int32_t destination = 0; destination < numberOfLine_; ++destination) {
        MixerLine line;
        if (service_->GetDestinationLine(handle_, static_cast<std::uint32_t>(destination), line)
            == NoError)
            destinations_->Add(std::make_unique<TMixerDestination>(*this, line));
    }
}

void TAudioMixer::WndProc(const mixer::Notification& notification)
{
    // Line changes go to onLineChange_ and every other notification kind to onControlChange_; with
    // no handler set the notification is dropped.
    const TMixerChange& event = notification.kind == mixer::Notification::Kind::LineChange
                                    ? onLineChange_
                                    : onControlChange_;
    if (event)
        event(this, notification.mixer, notification.id);
}

bool TAudioMixer::ReadLineState(std::int32_t DestIndex, std::int32_t SourceIndex,
                                std::int32_t& LeftVolume, std::int32_t& RightVolume,
                                std::int32_t& MuteOrSelect, bool& IsStereo, bool& VolumeDisabled,
                                bool& MuteDisabled, bool& SelectsSource)
{
    // Every output gets a default before any return: -1 for not found, both controls disabled,
    // mono, no selection.
    LeftVolume = -1;
    RightVolume = -1;
    MuteOrSelect = -1;
    IsStereo = false;
    VolumeDisabled = true;
    MuteDisabled = true;
    SelectsSource = false;
    // DestIndex is a position in destinations_, not the service's destination index.
    const TMixerDestination* destination = destinations_->Items(DestIndex);
    if (!destination)
        return false;
    // A SourceIndex of -1 addresses the destination line itself and leaves connection null.
    const TMixerConnection* connection =
        SourceIndex != -1 ? destination->Connections().Items(SourceIndex) : nullptr;

    // Selection: the destination's source multiplexer knows whether this source is selected.
    if (connection) {
        const TMixerControls& controls = destination->Controls();
        // The loop ends at the first multiplexer whose item for this source is found; a
        // multiplexer whose values or texts cannot be read is passed over.
        for (std::int32_t i = 0; i < controls.Count() && MuteOrSelect == -1; ++i) {
            const MixerControl& control = *controls.Items(i);
            if (control.controlType != mixer::ControlMux)
                continue;
            const ControlDetails details = DetailsOf(control, destination->Line().channels);
            std::vector<std::int32_t> values = ValuesFor(details);
            if (service_->GetControlValues(handle_, details, values) != NoError)
                continue;
            const std::int32_t item = FindItem(*service_, handle_, details, connection->Line());
            if (item == -1)
                continue;
            // SelectsSource tells the caller that MuteOrSelect is this source's selection value
            // rather than a mute state, and MuteDisabled then mirrors the multiplexer's disabled
            // flag.
            MuteOrSelect = values[std::size_t(item)];
            MuteDisabled = Is(control, mixer::ControlDisabled);
            SelectsSource = true;
            break;
        }
    }

    // An unknown source index returns true with the defaults, since selection was skipped too.
    if (SourceIndex != -1 && !connection)
        return true;
    const MixerLine& line = connection ? connection->Line() : destination->Line();
    const TMixerControls& controls = connection ? connection->Controls() : destination->Controls();
    for (std::int32_t i = 0; i < controls.Count() && (LeftVolume == -1 || MuteOrSelect == -1);
         ++i) {
        const MixerControl& control = *controls.Items(i);
        const bool volume = control.controlType == mixer::ControlVolume;
        // A mute is read only while selection has not filled MuteOrSelect, so a source chosen
        // through a multiplexer never reports its own mute.
        const bool mute = control.controlType == mixer::ControlMute && MuteOrSelect == -1;
        if (!(volume || mute) || Is(control, mixer::ControlMultiple))
            continue;
        const ControlDetails details = DetailsOf(control, line.channels);
        std::vector<std::int32_t> values = ValuesFor(details);
        if (service_->GetControlValues(handle_, details, values) != NoError)
            continue;
        if (volume && LeftVolume == -1) {
            VolumeDisabled = Is(control, mixer::ControlDisabled);
            // A stereo line gives left and right from values 0 and 1; one channel, including a
            // uniform control on a stereo line, copies left into right and leaves IsStereo false.
            LeftVolume = values[0];
            if (details.channels > 1) {
                RightVolume = values[1];
                IsStereo = true;
            } else {
                RightVolume = LeftVolume;
            }
        }
        if (mute) {
            MuteDisabled = Is(control, mixer::ControlDisabled);
            MuteOrSelect = values[0] != 0 ? 1 : 0;
        }
    }
    return true;
}

bool TAudioMixer::WriteLineState(std::int32_t DestIndex, std::int32_t SourceIndex,
                                 std::int32_t LeftVolume, std::int32_t RightVolume,
                                 std::int32_t MuteOrSelect)
{
    // Same addressing as ReadLineState; false only when the destination is unknown.
    const TMixerDestination* destination = destinations_->Items(DestIndex);
    if (!destination)
        return false;
    const TMixerConnection* connection =
        SourceIndex != -1 ? destination->Connections().Items(SourceIndex) : nullptr;
    // -1 means leave that part alone, so it starts out done.
    bool volumeDone = LeftVolume == -1;
    bool muteDone = MuteOrSelect == -1;

    // Selection: the first source multiplexer of the destination takes MuteOrSelect, selecting
    // this source alone (1) or none (0); the line's own mute is then left alone.
    if (!muteDone && connection) {
        const TMixerControls& controls = destination->Controls();
        for (std::int32_t i = 0; i < controls.Count() && !muteDone; ++i) {
            const MixerControl& control = *controls.Items(i);
            if (control.controlType != mixer::ControlMux)
                continue;
            // The first multiplexer takes MuteOrSelect even when no item matches this source; then
            // nothing is written and the line's own mute is not touched either.
            muteDone = true;
            const ControlDetails details = DetailsOf(control, destination->Line().channels);
            // Read as for reading the state; every item is then overwritten, so a failed read
            // changes nothing.
            std::vector<std::int32_t> values = ValuesFor(details);
            service_->GetControlValues(handle_, details, values);
            // For a uniform multiplexer of 4 items with this source at item 2, MuteOrSelect 1
            // writes 0, 0, 1, 0.
            std::fill(values.begin(), values.end(), 0);
            const std::int32_t item = FindItem(*service_, handle_, details, connection->Line());
            if (item != -1) {
                values[std::size_t(item)] = MuteOrSelect;
                service_->SetControlValues(handle_, details, values);
            }
        }
    }

    // An unknown source returns true without writing anything.
    if (SourceIndex != -1 && !connection)
        return true;
    const MixerLine& line = connection ? connection->Line() : destination->Line();
    const TMixerControls& controls = connection ? connection->Controls() : destination->Controls();
    for (std::int32_t i = 0; i < controls.Count() && !(volumeDone && muteDone); ++i) {
        const MixerControl& control = *controls.Items(i);
        // Only the first usable volume control and the first usable mute control are written.
        const bool volume = control.controlType == mixer::ControlVolume && !volumeDone;
        const bool mute = control.controlType == mixer::ControlMute && !muteDone;
        if (!(volume || mute) || Is(control, mixer::ControlMultiple))
            continue;
        const ControlDetails details = DetailsOf(control, line.channels);
        std::vector<std::int32_t> values = ValuesFor(details);
        if (volume) {
            // Left 100 with Right -1 on four channels writes 100 to all of them; Right 200 writes
            // 100, 200, 100, 200.
            const std::int32_t right = RightVolume == -1 ? LeftVolume : RightVolume;
            // Channels after the second (surround) follow left and right in turn; left at 0
            // would silence them.
            for (std::size_t channel = 0; channel < values.size(); ++channel)
                values[channel] = channel % 2 == 0 ? LeftVolume : right;
            volumeDone = true;
        } else {
            // The mute value goes to every channel as given, not reduced to 0 or 1.
            std::fill(values.begin(), values.end(), MuteOrSelect);
            muteDone = true;
        }
        service_->SetControlValues(handle_, details, values);
    }
    // true reports only that the line was found; whether the service accepted each write is not
    // reported.
    return true;
}
