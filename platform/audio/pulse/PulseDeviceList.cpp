/*
 * Reads the server's sources and sinks into a PulseDeviceList and turns one entry into wave
 * capabilities. Read first asks for the server info to get its version, then, under the
 * connection's lock, runs the source and sink list queries. Collect adds one PulseDevice per entry
 * and marks whether each list ended normally. A list is returned only when both queries complete
 * and both lists ended normally.
 */
#include "platform/audio/pulse/PulseDeviceList.h"

#include "platform/system/FixedText.h"

#include <pulse/introspect.h>

namespace platform::audio {

namespace {

// "0x8086", "8086", "046d": servers write these ids in hexadecimal.
std::uint16_t HexProperty(const pa_proplist* properties, const char* key)
{
    const char* text = pa_proplist_gets(properties, key);
    if (!text)
        return 0;
    // The "0x" or "0X" prefix is skipped and each digit is added in base 16, so "0x046d" gives
    // 1133. A missing property, any non-hex character or a value above 0xFFFF gives 0.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    unsigned value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return 0;
        value = value * 16 + digit;
        if (value > 0xFFFF)
            return 0;
    }
    return static_cast<std::uint16_t>(value);
}

template <class Info>
PulseDevice Describe(const Info& info)
{
    PulseDevice device;
    device.name = info.name ? info.name : "";
    // A device without a description shows its name; a null name becomes an empty string.
    device.description = info.description ? info.description : device.name;
    device.channels = info.sample_spec.channels;
    device.vendorId = HexProperty(info.proplist, "device.vendor.id");
    device.productId = HexProperty(info.proplist, "device.product.id");
    return device;
}

struct Listing {
    pulse::Connection* connection;
    std::vector<PulseDevice>* devices;
    bool complete = false;
};

template <class Info>
void Collect(pa_context*, const Info* info, int eol, void* userdata)
{
    auto* listing = static_cast<Listing*>(userdata);
    if (eol) {
        // A negative end marker means the listing failed, and only a positive one marks the list
        // as whole; the connection is signalled either way.
        listing->complete = eol > 0;
        listing->connection->Signal();
        return;
    }
    listing->devices->push_back(Describe(*info));
}

}  // namespace

std::optional<PulseDeviceList> PulseDeviceList::Read(pulse::Connection& connection)
{
    const std::optional<pulse::ServerInfo> server = connection.QueryServerInfo();
    if (!server)
        return std::nullopt;
    PulseDeviceList list;
    list.serverVersion = server->VersionWord();
    Listing sources{&connection, &list.sources};
    Listing sinks{&connection, &list.sinks};
    const pulse::Connection::Lock lock(connection);
    // The callbacks write into the two listings on this frame. A failed query, or a list that
    // ended in error, discards the whole result instead of returning part of it.
    if (!connection.Complete(pa_context_get_source_info_list(connection.Context(),
                                                             Collect<pa_source_info>, &sources))
        || !connection.Complete(
            pa_context_get_sink_info_list(connection.Context(), Collect<pa_sink_info>, &sinks))
        || !sources.complete || !sinks.complete)
        return std::nullopt;
    return list;
}

void FillCaps(const PulseDevice& device, std::uint16_t serverVersion, WaveOutCaps& caps,
              bool output)
{
    caps.manufacturerId = device.vendorId;
    caps.productId = device.productId;
    // The packed version (major in the high byte, minor in the low byte) lands in driverVersion's
    // bits 8..15 and 0..7.
    caps.driverVersion = serverVersion;
    caps.channels = device.channels;

    CopyToField(device.description, caps.name);

    if (output) {
        // The server scales every sink's volume, per channel, and reports positions in frames.
        caps.support = SupportVolume | SupportSampleAccurate;
        if (device.channels >= 2)
            caps.support |= SupportLRVolume;
    }
}

}  // namespace platform::audio
