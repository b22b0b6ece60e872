/*
 * Keeps process-wide lists of input and output device records, read from the wave service. Every
 * lookup first calls EnsureBuilt, which loads the lists on first use. Both lists are created
 * together, so inputs alone shows whether they exist. ClearAudioDevices empties the lists but
 * keeps them, so they are not loaded again by themselves; LoadAudioDevices appends, so calling it
 * on full lists duplicates the records.
 */
#include "deaudio/TdeAudioDevice.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "platform/audio/WaveService.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using InList = std::vector<std::unique_ptr<TdeAudioInDevice>>;
using OutList = std::vector<std::unique_ptr<TdeAudioOutDevice>>;

// Created together, empty, by the first LoadAudioDevices; freed at program end.
std::unique_ptr<InList> inputs;
std::unique_ptr<OutList> outputs;

void EnsureBuilt()
{
    if (!inputs)
        LoadAudioDevices();
}

template <class List>
auto& At(const List& list, int index)
{
    // Any index outside 0 .. size - 1 raises EListError, carrying the index.
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw EListError(index);
    return *list[static_cast<std::size_t>(index)];
}

template <class List>
void ClearLastToFirst(List& list)
{
    // Records are destroyed from last to first.
    while (!list.empty())
        list.pop_back();
}

}  // namespace

template <class Caps>
void TdeAudioDevice::Fill(std::uint8_t deviceId, const Caps& caps)
{
    deviceId_ = deviceId;
    manufacturerId_ = caps.manufacturerId;
    channels_ = caps.channels;
    productId_ = caps.productId;
    // The name stops at its first zero byte or at the end of the array, whichever comes first, so
    // a name that fills the array without a terminator is still read within bounds.
    name_ =
        QString::fromUtf8(caps.name, static_cast<qsizetype>(strnlen(caps.name, sizeof caps.name)));
    // Only the low 16 bits count. Example: driverVersion 0x0000030A gives major 3 and minor 10.
    const std::uint16_t version = static_cast<std::uint16_t>(caps.driverVersion);
    versionMajor_ = static_cast<std::uint8_t>(version >> 8);
    versionMinor_ = version & 0xFF;
}

TdeAudioInDevice::TdeAudioInDevice(std::uint8_t deviceId)
{
    // A failing query leaves the capabilities zeroed; it is not reported.
    platform::audio::WaveInCaps caps{};
    platform::audio::CurrentWaveService().InDeviceCaps(deviceId, caps);
    Fill(deviceId, caps);
}

TdeAudioOutDevice::TdeAudioOutDevice(std::uint8_t deviceId)
{
    platform::audio::WaveOutCaps caps{};
    platform::audio::CurrentWaveService().OutDeviceCaps(deviceId, caps);
    Fill(deviceId, caps);
    // Only bits 0 to 6 are kept, one for each TdeAudioOutSupport value.
    support_ = static_cast<std::uint8_t>(caps.support & 0x7F);
}

int AudioInDeviceCount()
{
    EnsureBuilt();
    return static_cast<int>(inputs->size());
}

const TdeAudioInDevice& AudioInDevice(int index)
{
    EnsureBuilt();
    return At(*inputs, index);
}

int AudioOutDeviceCount()
{
    EnsureBuilt();
    return static_cast<int>(outputs->size());
}

const TdeAudioOutDevice& AudioOutDevice(int index)
{
    EnsureBuilt();
    return At(*outputs, index);
}

void LoadAudioDevices()
{
    // Existing lists are kept and the new records are appended after the ones already there.
    if (!inputs) {
        inputs = std::make_unique<InList>();
        outputs = std::make_unique<OutList>();
    }
    platform::audio::WaveService& service = platform::audio::CurrentWaveService();
    const std::uint32_t inCount = service.InDeviceCount();
    for (std::uint32_t i = 0; i < inCount; ++i)
        inputs->push_back(std::make_unique<TdeAudioInDevice>(static_cast<std::uint8_t>(i)));
    const std::uint32_t outCount = service.OutDeviceCount();
    for (std::uint32_t i = 0; i < outCount; ++i)
        outputs->push_back(std::make_unique<TdeAudioOutDevice>(static_cast<std::uint8_t>(i)));
}

void ClearAudioDevices()
{
    // Before the first load there is nothing to clear, and the lists stay unbuilt.
    if (!inputs)
        return;
    ClearLastToFirst(*inputs);
    ClearLastToFirst(*outputs);
}
