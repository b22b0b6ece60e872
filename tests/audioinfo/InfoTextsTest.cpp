// The information program's own logic: its lines, the operating-system family, the drive rows
// and the drive box.

#include "audioinfo/DeviceColumn.h"
#include "audioinfo/DriveList.h"
#include "audioinfo/DriveRow.h"
#include "audioinfo/InfoLines.h"
#include "audioinfo/SystemFamily.h"
#include "platform/system/Exception.h"
#include "tests/support/ScriptedWaveService.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audioinfo;

// VersionLine is expected to split the word into the top byte, the next byte and the low sixteen
// bits, each in upper-case hex. For example, 0x3C0B0064 becomes 3C, 0B and Build 0064.
TEST(InfoLines, VersionWordInUpperCaseHexadecimal)
{
    EXPECT_EQ(VersionLine(0x04000000), "Version: 04.00 Build 0000");
    EXPECT_EQ(VersionLine(0x3C0B0064), "Version: 3C.0B Build 0064");
    EXPECT_EQ(VersionLine(0xFFFFFFFF), "Version: FF.FF Build FFFF");
}

// The tag is padded to four hex digits but never cut: 0x12345 keeps five digits and 0xDEADBEEF
// keeps eight. An empty text still leaves the ": " after the tag.
TEST(InfoLines, NumberedLinesHaveAtLeastFourUpperCaseDigits)
{
    EXPECT_EQ(NumberedLine(1, "PCM"), "$0001: PCM");
    EXPECT_EQ(NumberedLine(0x31, "GSM 6.10"), "$0031: GSM 6.10");
    EXPECT_EQ(NumberedLine(0xFFFE, "x"), "$FFFE: x");
    EXPECT_EQ(NumberedLine(0x12345, ""), "$12345: ");
    EXPECT_EQ(NumberedLine(0xDEADBEEF, "a"), "$DEADBEEF: a");
}

TEST(SystemFamily, TableOfTheWindowsSystems)
{
    struct Case {
        bool nt;
        int major, minor, family;
    };
    // Each row holds the NT flag, major, minor and the expected family. In the rows listed, non-NT
    // gives 0, NT 3.51 and 4.0 give 1, 5.0 gives 2 and 5.1 gives 3. The later NT releases listed
    // (5.2, 5.9, 6.1, 10.0) fall back to 0, the same value as the 9x family.
    const Case cases[] = {
        {false, 4, 10, 0}, {false, 5, 1, 0}, {true, 3, 51, 1}, {true, 4, 0, 1}, {true, 5, 0, 2},
        {true, 5, 1, 3},   {true, 5, 2, 0},  {true, 5, 9, 0},  {true, 6, 1, 0}, {true, 10, 0, 0},
    };
    // The streamed flag and version name the failing row in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(WindowsFamily(c.nt, c.major, c.minor), c.family)
            << c.nt << " " << c.major << "." << c.minor;
    EXPECT_EQ(WindowsFamilyText(0), "Win 9x");
    EXPECT_EQ(WindowsFamilyText(1), "Win NT");
    EXPECT_EQ(WindowsFamilyText(2), "Win 2k");
    EXPECT_EQ(WindowsFamilyText(3), "Win xp");
    // A family index past 3 is refused with an assertion failure instead of yielding a text.
    EXPECT_THROW(WindowsFamilyText(4), platform::AssertionFailure);
}

TEST(SystemFamily, LineNamesWindowsByFamilyAndOtherSystemsByRelease)
{
    // Windows systems go through the family table, so NT 5.2 reads "Win 9x". Any other system is
    // shown as its name followed by major.minor.
    EXPECT_EQ(SystemLine({"Windows NT", 5, 1}), "Win xp");
    EXPECT_EQ(SystemLine({"Windows NT", 5, 2}), "Win 9x");
    EXPECT_EQ(SystemLine({"Windows", 4, 90}), "Win 9x");
    EXPECT_EQ(SystemLine({"Linux", 6, 1}), "Linux 6.1");
    EXPECT_EQ(SystemLine({"FreeBSD", 14, 0}), "FreeBSD 14.0");
}

TEST(DriveRow, MegabytesOfAMillionBytesRoundHalfToEven)
{
    // Megabytes divides by a million and rounds half to even. So 500000 (0.5) gives 0, 1500000
    // gives 2, 2500000 gives 2 and 3500000 gives 4. 12345678901 is 12345.68 and gives 12346. A
    // negative count gives 0, and 9e18 bytes gives 9e12 without overflow.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},       {499999, 0},
        {500000, 0},  {500001, 1},
        {1500000, 2}, {2500000, 2},
        {3500000, 4}, {12345678901, 12346},
        {-1, 0},      {9'000'000'000'000'000'000, 9'000'000'000'000},
    };
    for (const auto& [bytes, megabytes] : cases)
        EXPECT_EQ(Megabytes(bytes), megabytes) << bytes;
}

TEST(DriveRow, BarAndTextsOfADrive)
{
    // maximum is the capacity in megabytes and position is the free space in megabytes. driveText
    // is the drive entry followed by the free megabytes.
    const std::optional<DriveRow> row = DriveRowOf("c: /", 2500000, 12345678901);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->maximum, 12346);
    EXPECT_EQ(row->position, 2);
    EXPECT_EQ(row->driveText, "c: / 2mb");
    EXPECT_EQ(row->capacityText, "12346mb");
    EXPECT_EQ(DriveRowOf("d: /data", 1500000, 4000000)->driveText, "d: /data 2mb");

    // 8e15 bytes is 8e9 megabytes, which is beyond an int. The bar values are clamped to INT_MAX,
    // while the capacity text keeps the full number.
    const std::optional<DriveRow> huge =
        DriveRowOf("e: big", 4'000'000'000'000'000, 8'000'000'000'000'000);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->maximum, INT_MAX) << "held to the bar's range";
    EXPECT_EQ(huge->position, INT_MAX);
    EXPECT_EQ(huge->capacityText, "8000000000mb");
}

TEST(DriveRow, NoRowWithoutASize)
{
    // A row needs a capacity above zero. Free space may be zero, and a one-byte capacity still
    // gives a row even though it rounds to 0 megabytes.
    EXPECT_FALSE(DriveRowOf("c: /", 0, 0));
    EXPECT_FALSE(DriveRowOf("c: /", -1, -1));
    EXPECT_TRUE(DriveRowOf("c: /", 0, 1)) << "a size of a byte still counts";
}

TEST(DriveList, LettersFromCWithNameOrMountPoint)
{
    // Each volume is a root path and a name. Letters are given in list order starting at c, and
    // the entry shows the name when there is one, otherwise the root path.
    const DriveList drives({{"/", ""}, {"/media/stick", "MUSIC"}, {"/home", ""}});
    ASSERT_EQ(drives.Count(), 3);
    EXPECT_EQ(drives.Letter(0), 'c');
    EXPECT_EQ(drives.Entry(0), "c: /");
    EXPECT_EQ(drives.Entry(1), "d: MUSIC");
    EXPECT_EQ(drives.Entry(2), "e: /home");
    // Lookup by letter ignores case. A letter before c or past the last volume gives an empty
    // entry and no volume.
    EXPECT_EQ(drives.EntryOf('D'), "d: MUSIC");
    EXPECT_EQ(drives.EntryOf('f'), "");
    EXPECT_EQ(drives.EntryOf('a'), "");
    EXPECT_EQ(drives.VolumeOf('e')->rootPath, "/home");
    EXPECT_FALSE(drives.VolumeOf('b'));
    EXPECT_EQ(drives.IndexOfRoot("/home"), 2);
    EXPECT_EQ(drives.IndexOfRoot("/tmp"), -1);
    EXPECT_THROW(drives.Entry(3), platform::AssertionFailure);
}

TEST(DriveList, EndsAtZ)
{
    // Only the 24 letters c to z are available, so volumes past the twenty-fourth are dropped.
    const DriveList drives(std::vector<platform::Volume>(30, {"/", ""}));
    EXPECT_EQ(drives.Count(), 24);
    EXPECT_EQ(drives.Letter(23), 'z');
}

TEST(DeviceColumn, ValuesOfADeviceInDecimal)
{
    // The scripted service stays installed as long as `scoped` lives. caps{} is zeroed, so the
    // name copied without its terminator still ends in zero bytes.
    testsupport::ScriptedWaveService service;
    const platform::audio::ScopedWaveService scoped(service);
    const auto caps = [](const char* name, std::uint32_t version) {
        platform::audio::WaveInCaps caps{};
        std::memcpy(caps.name, name, std::strlen(name));
        caps.driverVersion = version;
        caps.manufacturerId = 65535;
        caps.productId = 100;
        caps.channels = 2;
        return caps;
    };
    service.inputs = {caps("Line In", 0x050A), caps("USB Microphone", 0x0500)};
    // Clearing and then loading makes the list come from the scripted service and not from devices
    // left by an earlier test.
    ClearAudioDevices();
    LoadAudioDevices();
    using Column = std::array<QString, 6>;
    // The column is name, index, version, manufacturer, channels, product, all in decimal. The
    // version's high byte gives the major part and its low byte the minor part, so 0x050A becomes
    // 5.10 and 0x0500 becomes 5.0.
    EXPECT_EQ(DeviceColumnValues(AudioInDevice(0)),
              (Column{"Line In", "0", "5.10", "65535", "2", "100"}));
    EXPECT_EQ(DeviceColumnValues(AudioInDevice(1)),
              (Column{"USB Microphone", "1", "5.0", "65535", "2", "100"}));
    // Clearing again keeps later tests from seeing devices whose service is gone.
    ClearAudioDevices();
}
