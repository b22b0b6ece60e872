// The device columns of the information window on the test sound server.

#include "audioinfo/MainForm.h"
#include "deaudio/TdeAudioDevice.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SoundServer.h"

#include <gtest/gtest.h>

TEST(InfoWindowSound, ColumnsShowTheLastSourceAndTheLastSinkOfTheServer)
{
    ASSERT_TRUE(testsupport::SoundServerReachable());
    testsupport::ReportedErrors().clear();
    TfmMain form;
    EXPECT_TRUE(testsupport::ReportedErrors().isEmpty());
    // The test server's sources are its sink's monitor and the microphone; its sink is the null
    // output.
    ASSERT_EQ(AudioInDeviceCount(), 2);
    ASSERT_EQ(AudioOutDeviceCount(), 1);
    EXPECT_EQ(form.Label10->text(), "Microphone");
    EXPECT_EQ(form.Label11->text(), "1");
    EXPECT_EQ(
        form.Label12->text(),
        QString("%1.%2").arg(AudioInDevice(1).VersionMajor()).arg(AudioInDevice(1).VersionMinor()));
    EXPECT_EQ(form.Label13->text(), QString::number(AudioInDevice(1).ManufacturerID()));
    EXPECT_EQ(form.Label14->text(), "2");
    EXPECT_EQ(form.Label15->text(), QString::number(AudioInDevice(1).ProductID()));
    EXPECT_EQ(form.Label28->text(), "Null Output");
    EXPECT_EQ(form.Label29->text(), "0");
    EXPECT_EQ(form.Label32->text(), "2");
}
