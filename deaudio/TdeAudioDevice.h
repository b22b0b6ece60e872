#pragma once

#include <QString>

#include <cstdint>

// The description of one wave device, as the wave service reported it when the lists were built.
// Records are owned by the library's lists and read-only to their users.
class TdeAudioDevice {
public:
    virtual ~TdeAudioDevice() = default;

    // The device's 0-based position in the service's list of input (or output) devices.
    std::uint8_t DeviceID() const { return deviceId_; }
    // The driver version word's high byte and low byte; shown as "major.minor" in decimal.
    std::uint8_t VersionMajor() const { return versionMajor_; }
    std::int32_t VersionMinor() const { return versionMinor_; }
    std::uint16_t ManufacturerID() const { return manufacturerId_; }
    // The most channels the device supports.
    std::uint16_t Channels() const { return channels_; }
    std::uint16_t ProductID() const { return productId_; }
    // The product name, at most 32 characters.
    const QString& Name() const { return name_; }

protected:
    TdeAudioDevice() = default;
    // Fills the common fields from capabilities of the service (all zero when its query failed).
    template <class Caps>
    void Fill(std::uint8_t deviceId, const Caps& caps);

private:
    std::uint8_t deviceId_ = 0;
    std::uint8_t versionMajor_ = 0;
    std::int32_t versionMinor_ = 0;
    std::uint16_t manufacturerId_ = 0;
    std::uint16_t channels_ = 0;
    std::uint16_t productId_ = 0;
    QString name_;
};

class TdeAudioInDevice : public TdeAudioDevice {
public:
    // Reads the input device's capabilities.
    explicit TdeAudioInDevice(std::uint8_t deviceId);
};

// What an output device supports: bit n of Support() is bit n of the service's support mask.
enum class TdeAudioOutSupport : std::uint8_t {
    Pitch = 0,
    PlaybackRate = 1,
    Volume = 2,
    LRVolume = 3,
    Sync = 4,
    SampleAccurate = 5,
    DirectSound = 6,
};

class TdeAudioOutDevice : public TdeAudioDevice {
public:
    // Reads the output device's capabilities.
    explicit TdeAudioOutDevice(std::uint8_t deviceId);

    // The seven flags, bit n for TdeAudioOutSupport n.
    std::uint8_t Support() const { return support_; }
    bool Supports(TdeAudioOutSupport flag) const { return support_ >> int(flag) & 1; }

private:
    std::uint8_t support_ = 0;
};

// The process-wide lists of the wave devices, one record per device in device-number order.
// They are built together on first use and then never refreshed: a device added or removed while
// the program runs is not seen. Thread: the user-interface thread only.
int AudioInDeviceCount();
// Raises EListError "List index out of bounds (<index>)" for an index outside 0 .. count - 1.
const TdeAudioInDevice& AudioInDevice(int index);
int AudioOutDeviceCount();
const TdeAudioOutDevice& AudioOutDevice(int index);
// Creates the lists when they do not exist, then appends one record per device the service
// counts now.
void LoadAudioDevices();
// Frees every record; the (empty) lists stay, so they are not built again on their own.
void ClearAudioDevices();
