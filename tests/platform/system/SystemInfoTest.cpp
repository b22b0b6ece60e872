// The volumes, their space and the running system's name, against what the system itself says.

#include "platform/system/DiskSpace.h"
#include "platform/system/OperatingSystem.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace {

// Restores the current directory whatever a test did with it.
class CurrentDirectory : public testing::Test {
protected:
    // Runs after each test body, including one stopped by a failed assertion, so a test that
    // changed directory never leaves the next test somewhere else.
    ~CurrentDirectory() override { QDir::setCurrent(before); }
    // Captured when the fixture is built, before the test body runs, so it holds the directory
    // from before any change the test makes; the failure test compares against it directly.
    const QString before = QDir::currentPath();
};

using LocalVolumes = CurrentDirectory;
using QueryDiskSpace = CurrentDirectory;

// Returns uname's trimmed standard output for one option, so the test compares against the
// system's own answer rather than the library's.
QString Uname(const char* option)
{
    QProcess uname;
    uname.start("uname", {option});
    uname.waitForFinished();
    return QString::fromLocal8Bit(uname.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST_F(LocalVolumes, StartWithTheRootAndListEachMountPointOnce)
{
    const std::vector<platform::Volume> volumes = platform::LocalVolumes();
    // The list must not be empty, because its first entry is read next.
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().rootPath, "/");
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const QString& root = volumes[i].rootPath;
        EXPECT_TRUE(QDir(root).exists()) << root.toStdString();
        // Kernel pseudo file systems must be left out; only these five exact paths are checked.
        for (const char* pseudo : {"/proc", "/sys", "/dev", "/dev/shm", "/run"})
            EXPECT_NE(root, pseudo);
        // Each root is compared with every later one, so a duplicate is caught wherever it sits in
        // the list.
        for (std::size_t j = i + 1; j < volumes.size(); ++j)
            EXPECT_NE(root, volumes[j].rootPath);
    }
}

TEST_F(QueryDiskSpace, GivesTheCountsOfTheVolumeAndKeepsTheCurrentDirectory)
{
    testsupport::TestDir dir;
    // Entering a temporary folder first means a query that changes directory without restoring it
    // shows up in the next comparison.
    ASSERT_TRUE(QDir::setCurrent(dir.File("")));
    const QString inside = QDir::currentPath();

    const platform::DiskSpace space = platform::QueryDiskSpace("/");
    EXPECT_EQ(QDir::currentPath(), inside);
    ASSERT_TRUE(space.ok);
    struct statvfs root {};
    ASSERT_EQ(statvfs("/", &root), 0);
    // The total must match f_blocks times f_frsize exactly, since a volume's size does not move
    // between the two queries.
    EXPECT_EQ(space.total, static_cast<std::int64_t>(root.f_blocks) * root.f_frsize);
    // Others write meanwhile: the free count moves a little between the two questions.
    const auto available = static_cast<std::int64_t>(root.f_bavail) * root.f_frsize;
    // Free space is compared with f_bavail, the blocks open to unprivileged users, within 256 MB.
    EXPECT_NEAR(static_cast<double>(space.free), static_cast<double>(available), 256e6);
    EXPECT_LE(space.free, space.total);
}

TEST_F(QueryDiskSpace, FailsWhereTheDirectoryCannotBeEntered)
{
    testsupport::TestDir dir;
    testsupport::WriteFile(dir.File("file"), "x");
    for (const QString& root : {dir.File("absent"), dir.File("file")}) {
        const platform::DiskSpace space = platform::QueryDiskSpace(root);
        EXPECT_FALSE(space.ok) << root.toStdString();
        EXPECT_EQ(space.free, -1);
        EXPECT_EQ(space.total, -1);
        EXPECT_EQ(QDir::currentPath(), before);
    }
}

TEST(RunningOperatingSystem, IsTheKernelsNameWithTheFirstTwoNumbersOfItsRelease)
{
    const platform::OperatingSystem system = platform::RunningOperatingSystem();
    // The name is compared with uname -s; a release such as 6.8.0-40 splits on dots into 6, 8 and
    // 0-40, and only the first two parts are checked.
    EXPECT_EQ(system.name, Uname("-s"));
    const QStringList release = Uname("-r").split('.');
    ASSERT_GE(release.size(), 2);
    EXPECT_EQ(system.major, release[0].toInt());
    EXPECT_EQ(system.minor, release[1].toInt());
}
