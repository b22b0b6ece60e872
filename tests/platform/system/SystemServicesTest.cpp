// Starting companion programs, copying files, and telling an installation from a build tree.

#include "platform/system/FileCopy.h"
#include "platform/system/Installation.h"
#include "platform/system/ProgramStart.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

// Only the program in the given folder runs; a file of that name in the current directory, or
// on the search path, never does.
TEST(ProgramStart, RunsTheProgramOfTheGivenFolderOnly)
{
    testsupport::TestDir dir;
    QDir().mkpath(dir.File("program"));
    QDir().mkpath(dir.File("current"));
    const QString markers = dir.File("");
    testsupport::WriteMarkerProgram(dir.File("program/companion"), markers, "from-program-folder");
    testsupport::WriteMarkerProgram(dir.File("current/planted"), markers, "from-current-directory");

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.File("current")));
    EXPECT_FALSE(platform::StartProgram(dir.File("program"), "planted"));
    EXPECT_TRUE(platform::StartProgram(dir.File("program"), "companion"));
    EXPECT_FALSE(platform::StartProgram(dir.File("program"), "sh")) << "no search path";
    QDir::setCurrent(previous);

    EXPECT_TRUE(testsupport::RunEventsUntil(
        [&] { return QFile::exists(dir.File("from-program-folder")); }, 5s));
    testsupport::RunEventsFor(200ms);
    EXPECT_FALSE(QFile::exists(dir.File("from-current-directory")));
}

TEST(FileCopy, ReplacesTheDestinationAndKeepsTheSource)
{
    testsupport::TestDir dir;
    const QByteArray bytes = testsupport::SinePcm16(44100, 2, 400000);  // 1.6 MB: several blocks
    testsupport::WriteFile(dir.File("take.wav"), bytes);
    testsupport::WriteFile(dir.File("old.wav"), "an older file");
    EXPECT_TRUE(platform::CopyFileReplacing(dir.File("take.wav"), dir.File("old.wav")));
    EXPECT_EQ(testsupport::ReadFile(dir.File("old.wav")), bytes);
    EXPECT_EQ(testsupport::ReadFile(dir.File("take.wav")), bytes);
    EXPECT_TRUE(platform::CopyFileReplacing(dir.File("take.wav"), dir.File("new.wav")));
    EXPECT_EQ(testsupport::ReadFile(dir.File("new.wav")), bytes);
    EXPECT_EQ(QDir(dir.File("")).entryList(QDir::Files).size(), 3) << "no temporary file left";
}

TEST(FileCopy, FailsWithoutTouchingAnythingWhenItCannotReadOrWrite)
{
    testsupport::TestDir dir;
    testsupport::WriteFile(dir.File("take.wav"), "audio");
    // A "folder" that is a file cannot be written into, whoever runs the test.
    testsupport::WriteFile(dir.File("file"), "not a folder");
    EXPECT_FALSE(platform::CopyFileReplacing(dir.File("take.wav"), dir.File("file/copy.wav")));
    EXPECT_FALSE(platform::CopyFileReplacing(dir.File("missing.wav"), dir.File("copy.wav")));
    EXPECT_FALSE(QFile::exists(dir.File("copy.wav")));
    EXPECT_EQ(testsupport::ReadFile(dir.File("file")), "not a folder");
}

// Installed with the default layout, a program in <prefix>/bin has its desktop entry in
// <prefix>/share/applications; a build tree's program folder has none beside it.
TEST(Installation, IsRecognisedByTheDesktopEntryBesideTheProgramFolder)
{
    testsupport::TestDir dir;
    QDir().mkpath(dir.File("usr/bin"));
    QDir().mkpath(dir.File("usr/share/applications"));
    testsupport::WriteFile(dir.File("usr/share/applications/org.example.Program.desktop"), "");
    QDir().mkpath(dir.File("build/bin"));
    QDir().mkpath(dir.File("build/share/applications/org.example.Program.desktop"));

    EXPECT_TRUE(platform::IsInstalled(dir.File("usr/bin"), "org.example.Program"));
    EXPECT_FALSE(platform::IsInstalled(dir.File("usr/bin"), "org.example.Other"));
    EXPECT_FALSE(platform::IsInstalled(dir.File("build/bin"), "org.example.Program"))
        << "a folder of that name is no desktop entry";
    EXPECT_FALSE(platform::IsInstalled(dir.File("usr/bin"), ""));
}
