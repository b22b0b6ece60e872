// The process-wide device lists over a scripted wave service. The lists are built once per
// process: the first case sees them unbuilt (CTest runs every case in a process of its own), the
// others read them again (Reload).

#include "deaudio/TdeAudioDevice.h"
#include "deaudio/deExceptions.h"
#include "tests/support/ScriptedWaveService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using platform::audio::WaveInCaps;
using platform::audio::WaveOutCaps;

WaveInCaps InCaps(const char* name, std::uint32_t version, std::uint16_t channels)
{
    WaveInCaps caps{};
    // The name field holds no NUL when the name fills it.
    std::memcpy(caps.name, name, std::min(std::strlen(name), sizeof caps.name));
    caps.driverVersion = version;
    caps.channels = channels;
    caps.manufacturerId = 0x8086;
    caps.productId = 0x1234;
    return caps;
}

// Assigning through the WaveInCaps reference fills only the base part that OutCaps shares with an
// input record, so outputs get the same name, version 0x050A, two channels and ids, then their own
// support bits.
WaveOutCaps OutCaps(const char* name, std::uint32_t support)
{
    WaveOutCaps caps{};
    static_cast<WaveInCaps&>(caps) = InCaps(name, 0x050A, 2);
    caps.support = support;
    return caps;
}

// The constructor scripts two inputs and two outputs. The service is declared before scoped, so it
// is built first and destroyed last, and it outlives the scope that installs it for the test.
class AudioDeviceList : public testing::Test {
protected:
    AudioDeviceList()
    {
        service.inputs = {InCaps("Line In", 0x050A, 2),
                          InCaps("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 0x1001, 1)};
        service.outputs = {OutCaps("Speakers", 0x3C), OutCaps("Headphones", 0xFFC1)};
    }
    // Clearing before loading makes the lists read the service's current script. The lists are
    // otherwise built only once per process.
    static void Reload()
    {
        ClearAudioDevices();
        LoadAudioDevices();
    }

    testsupport::ScriptedWaveService service;
    platform::audio::ScopedWaveService scoped{service};
};

}  // namespace

TEST_F(AudioDeviceList, FirstUseOfEitherListBuildsBoth)
{
    EXPECT_EQ(AudioOutDeviceCount(), 2);
    // The input list still reports two devices after this, which shows that the earlier output
    // query built it too.
    service.inputs.clear();  // already read: the lists are not built again
    EXPECT_EQ(AudioInDeviceCount(), 2);
    EXPECT_EQ(AudioInDevice(1).DeviceID(), 1);
}

TEST_F(AudioDeviceList, RecordsCarryTheCapabilities)
{
    Reload();
    const TdeAudioInDevice& line = AudioInDevice(0);
    EXPECT_EQ(line.Name(), "Line In");
    // A version is split into a high and a low byte: 0x050A gives 5 and 10, and 0x1001 gives 16
    // and 1.
    EXPECT_EQ(line.VersionMajor(), 5);
    EXPECT_EQ(line.VersionMinor(), 10);
    EXPECT_EQ(line.ManufacturerID(), 0x8086);
    EXPECT_EQ(line.ProductID(), 0x1234);
    EXPECT_EQ(line.Channels(), 2);
    EXPECT_EQ(AudioInDevice(1).Name(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")
        << "a name filling all 32 characters";
    EXPECT_EQ(AudioInDevice(1).VersionMajor(), 16);
    EXPECT_EQ(AudioInDevice(1).VersionMinor(), 1);

    EXPECT_EQ(AudioOutDevice(0).Support(), 0x3C);
    EXPECT_TRUE(AudioOutDevice(0).Supports(TdeAudioOutSupport::Volume));
    EXPECT_TRUE(AudioOutDevice(0).Supports(TdeAudioOutSupport::SampleAccurate));
    EXPECT_FALSE(AudioOutDevice(0).Supports(TdeAudioOutSupport::Pitch));
    // 0xFFC1 keeps only its low seven bits: 0xC1 & 0x7F = 0x41.
    EXPECT_EQ(AudioOutDevice(1).Support(), 0x41) << "bits above 6 are dropped";
}

TEST_F(AudioDeviceList, IndexOutsideTheListRaisesTheListIndexError)
{
    Reload();
    // One past the end and a negative index both throw. The message names the index.
    for (int index : {2, -1}) {
        try {
            AudioInDevice(index);
            FAIL() << index;
        } catch (const EListError& error) {
            EXPECT_EQ(error.Message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    EXPECT_THROW(AudioOutDevice(2), EListError);
    EXPECT_EQ(AudioInDeviceCount(), 2) << "nothing else changes";
}

TEST_F(AudioDeviceList, ClearEmptiesTheListsUntilTheyAreLoadedAgain)
{
    Reload();
    EXPECT_EQ(AudioInDeviceCount(), 2);
    ClearAudioDevices();
    EXPECT_EQ(AudioInDeviceCount(), 0);
    EXPECT_EQ(AudioOutDeviceCount(), 0);
    // After one output is dropped from the script, loading again yields one output, so Load reads
    // the service anew.
    service.outputs.pop_back();
    LoadAudioDevices();
    EXPECT_EQ(AudioInDeviceCount(), 2);
    EXPECT_EQ(AudioOutDeviceCount(), 1);
}

TEST_F(AudioDeviceList, NoDevicesMeansEmptyLists)
{
    service.inputs.clear();
    service.outputs.clear();
    Reload();
    EXPECT_EQ(AudioInDeviceCount(), 0);
    EXPECT_EQ(AudioOutDeviceCount(), 0);
    EXPECT_THROW(AudioInDevice(0), EListError);
}
