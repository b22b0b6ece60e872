#pragma once

#include "platform/system/NotificationWindow.h"
#include "platform/system/ScopedService.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>

// The mixer service: the system's mixers, each with destination lines (where sound goes, such as
// playback or recording), the source lines that feed each destination, and the controls of every
// line (volume, mute, source selection). Every operation answers with a platform::mmresult code.
//
// Values are always read from and written to the device; the service keeps no copy. A mixer opened
// with a notification window reports there when a line (its name, its sources) or a control's
// value changed, whoever changed it; the reports reach the window's thread through its event loop,
// never during the call that caused them.
//
// This class checks every call's contract once (handles, record sizes) and then hands it to its
// backend (the Do* functions), which may rely on the checks. Calls for one opened mixer come from
// one thread at a time; different mixers may be used from different threads.
namespace platform::mixer {

// Identifies one opening of a mixer; never reused within a process, 0 is none.
using MixerHandle = std::uint64_t;
inline constexpr MixerHandle NoHandle = 0;

struct Notification {
    enum class Kind {
        LineChange,     // `id` is a line id
        ControlChange,  // `id` is a control id
    };
    Kind kind;
    MixerHandle mixer;
    std::uint32_t id;
};

using NotificationWindow = platform::NotificationWindow<Notification>;

// MixerControl::controlType
inline constexpr std::uint32_t ControlVolume = 0x50030001;  // 0 .. 65535 per channel
inline constexpr std::uint32_t ControlMute = 0x20010002;    // 0 or 1
inline constexpr std::uint32_t ControlMux = 0x70010001;     // one item selected, 0 or 1 each

// MixerControl::flags
inline constexpr std::uint32_t ControlUniform = 0x1;   // one value for all channels
inline constexpr std::uint32_t ControlMultiple = 0x2;  // has items (multipleItems of them)
inline constexpr std::uint32_t ControlDisabled = 0x80000000;

// Text fields hold UTF-8, NUL-terminated only when shorter than the field.
struct MixerCaps {
    std::uint16_t manufacturerId;
    std::uint16_t productId;
    std::uint32_t driverVersion;  // major in bits 8..15, minor in bits 0..7
    char productName[32];
    std::uint32_t support;
    std::uint32_t destinations;
};
static_assert(sizeof(MixerCaps) == 48);

struct MixerLine {
    std::uint32_t destination;  // index of the destination, or of the one the source feeds
    std::uint32_t source;       // index among the destination's sources; 0 for a destination
    std::uint32_t lineId;       // unique within the mixer
    std::uint32_t channels;
    std::uint32_t connections;  // a destination's number of sources
    std::uint32_t controls;
    char name[64];
};

struct MixerControl {
    std::uint32_t controlId;  // unique within the mixer
    std::uint32_t controlType;
    std::uint32_t flags;
    std::uint32_t multipleItems;  // with ControlMultiple
};

// The text of one item of a control with items: for a source multiplexer, `param1` is the line
// id of the source line the item selects.
struct ListText {
    std::uint32_t param1;
    std::uint32_t param2;
    char name[64];
};
static_assert(sizeof(ListText) == 72);

// Which values of a control a call reads or writes. The values are `channels` per item, item by
// item, for `multipleItems` items (or one set of `channels` values when it is 0): a uniform control
// takes channels 1, others 1 or the line's channel count. List texts are `channels` per item.
struct ControlDetails {
    std::uint32_t controlId;
    std::uint32_t channels;
    std::uint32_t multipleItems;

    std::size_t ValueCount() const
    {
        return std::size_t(channels) * (multipleItems ? multipleItems : 1);
    }
};

class MixerService {
public:
    virtual ~MixerService() = default;

    std::uint32_t MixerCount();
    // Fills `caps` (zeroed first) for mixer 0 .. count-1; BadDeviceID for any other number.
    std::uint32_t GetDevCaps(std::uint32_t mixer, MixerCaps& caps);

    // With `window` (which must outlive the opening; reports still queued when it is destroyed are
    // dropped) the mixer reports its changes there; without, it reports nothing.
    std::uint32_t Open(MixerHandle& handle, std::uint32_t mixer, NotificationWindow* window);
    // No reports are posted once this returns.
    std::uint32_t Close(MixerHandle handle);

    // Fills `line` (zeroed first): the destination with that index, MixerInvalidLine for none.
    std::uint32_t GetDestinationLine(MixerHandle handle, std::uint32_t destination,
                                     MixerLine& line);
    // The destination's source with that index.
    std::uint32_t GetSourceLine(MixerHandle handle, std::uint32_t destination, std::uint32_t source,
                                MixerLine& line);
    // All controls of the line, in order: `controls` holds exactly the line's number of controls.
    std::uint32_t GetLineControls(MixerHandle handle, std::uint32_t lineId,
                                  std::span<MixerControl> controls);
    // `values` holds details.ValueCount() values.
    std::uint32_t GetControlValues(MixerHandle handle, const ControlDetails& details,
                                   std::span<std::int32_t> values);
    // `texts` holds channels x items entries; the control has items.
    std::uint32_t GetControlListTexts(MixerHandle handle, const ControlDetails& details,
                                      std::span<ListText> texts);
    std::uint32_t SetControlValues(MixerHandle handle, const ControlDetails& details,
                                   std::span<const std::int32_t> values);

protected:
    virtual std::uint32_t DoMixerCount() = 0;
    // `caps` is zeroed; `mixer` is below the count last reported.
    virtual std::uint32_t DoGetDevCaps(std::uint32_t mixer, MixerCaps& caps) = 0;
    // `mixer` is below the count last reported.
    virtual std::uint32_t DoOpen(MixerHandle handle, std::uint32_t mixer,
                                 NotificationWindow* window) = 0;
    virtual void DoClose(MixerHandle handle) = 0;
    // From here on `handle` is open and records are zeroed.
    virtual std::uint32_t DoGetDestinationLine(MixerHandle handle, std::uint32_t destination,
                                               MixerLine& line) = 0;
    virtual std::uint32_t DoGetSourceLine(MixerHandle handle, std::uint32_t destination,
                                          std::uint32_t source, MixerLine& line) = 0;
    virtual std::uint32_t DoGetLineControls(MixerHandle handle, std::uint32_t lineId,
                                            std::span<MixerControl> controls) = 0;
    // details.channels is at least 1 and the span's size matches the details.
    virtual std::uint32_t DoGetControlValues(MixerHandle handle, const ControlDetails& details,
                                             std::span<std::int32_t> values) = 0;
    // As above, and details.multipleItems is at least 1.
    virtual std::uint32_t DoGetControlListTexts(MixerHandle handle, const ControlDetails& details,
                                                std::span<ListText> texts) = 0;
    virtual std::uint32_t DoSetControlValues(MixerHandle handle, const ControlDetails& details,
                                             std::span<const std::int32_t> values) = 0;

private:
    bool IsOpen(MixerHandle handle);

    std::mutex mutex_;                           // guards the members below
    std::map<MixerHandle, std::uint32_t> open_;  // handle -> mixer number
    std::uint32_t count_ = 0;
    MixerHandle lastHandle_ = NoHandle;
};

// The service the mixer component uses: the sound server's, unless a test has put another in
// place.
MixerService& CurrentMixerService();

// Puts another service in place for a while (tests).
using ScopedMixerService = platform::ScopedService<MixerService>;

}  // namespace platform::mixer
