// The programs' icons, drawn from their SVG files.

#include "platform/widgets/DesktopIdentity.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

class ProgramIconOf : public testing::TestWithParam<const char*> {};

// Every size a desktop asks for exists, and the drawing fills it: opaque in the middle,
// transparent outside the rounded plate's corner.
TEST_P(ProgramIconOf, IsDrawnAtEverySizeADesktopAsksFor)
{
    const QIcon icon = platform::widgets::ProgramIcon(
        QString(VESK_DESKTOP_SOURCE_DIR "/icons/%1.svg").arg(GetParam()));
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramIconOf,
                         testing::Values("org.vesk.Veskrecorder", "org.vesk.veskSRec",
                                         "org.vesk.Veskcodecs"));

TEST(ProgramIcon, IsNullForAMissingFileOrOneThatIsNoDrawing)
{
    testsupport::TestDir dir;
    testsupport::WriteFile(dir.File("not.svg"), "RIFF");
    EXPECT_TRUE(platform::widgets::ProgramIcon(dir.File("not.svg")).isNull());
    EXPECT_TRUE(platform::widgets::ProgramIcon(dir.File("missing.svg")).isNull());
}
