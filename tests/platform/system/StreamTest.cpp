/*
 * These tests check that FileStream and MemoryStream keep the same read, write, seek and size
 * contract. They also cover what each file open mode does to existing files, the exact messages of
 * open errors, short writes to a full device, and the text of PLATFORM_ASSERT failures.
 */
#include "platform/system/Exception.h"
#include "platform/system/FileStream.h"
#include "platform/system/MemoryStream.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using platform::FileStream;
using platform::SeekOrigin;

namespace {

// The same contract for every stream that holds its bytes.
void ExerciseStream(platform::Stream& stream)
{
    EXPECT_EQ(stream.Write("abcdef", 6), 6);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);
    // Seek returns the new position: 6 - 4 is 2.
    EXPECT_EQ(stream.Seek(-4, SeekOrigin::End), 2);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 4) << "a read stops at the end";
    EXPECT_STREQ(buffer, "cdef");
    // After the read the position is 6, so one step back gives 5.
    EXPECT_EQ(stream.Seek(-1, SeekOrigin::Current), 5);
    EXPECT_EQ(stream.Seek(-100, SeekOrigin::Beginning), 0) << "no position before the start";
    // Shrinking to 3 keeps "abc", so a read from the start returns 3 bytes.
    EXPECT_TRUE(stream.SetSize(3));
    EXPECT_EQ(stream.Size(), 3);
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(buffer, 8), 3);
}

}  // namespace

TEST(Streams, FileAndMemoryStreamsKeepTheStreamContract)
{
    testsupport::TestDir dir;
    FileStream file(dir.File("a.bin"), FileStream::Mode::Create);
    ExerciseStream(file);
    platform::MemoryStream memory;
    ExerciseStream(memory);
}

TEST(Streams, CreatedFileIsEmptiedAndReopenedFileKeepsItsBytes)
{
    testsupport::TestDir dir;
    const QString path = dir.File("keep.bin");
    testsupport::WriteFile(path, "old contents");
    {
        FileStream created(path, FileStream::Mode::Create);
        // Create empties a file that already exists.
        EXPECT_EQ(created.Size(), 0);
        created.Write("new", 3);
    }
    FileStream reopened(path, FileStream::Mode::OpenRead);
    char buffer[4] = {};
    EXPECT_EQ(reopened.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "new");
    // Writes to a stream opened with OpenRead return 0 instead of throwing.
    EXPECT_EQ(reopened.Write("x", 1), 0) << "a read-only stream takes nothing";
}

TEST(Streams, CreateNewNeverTakesAnExistingFile)
{
    testsupport::TestDir dir;
    const QString path = dir.File("new.bin");
    {
        FileStream created(path, FileStream::Mode::CreateNew);
        created.Write("first", 5);
    }
    try {
        FileStream again(path, FileStream::Mode::CreateNew);
        FAIL() << "the name is taken";
    } catch (const platform::FileExistsError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file " + path.toStdString());
    }
    EXPECT_EQ(testsupport::ReadFile(path), "first") << "the existing file is untouched";
    try {
        // A missing folder raises FileOpenError, with the same "Cannot create file" wording.
        FileStream nowhere(dir.File("missing/new.bin"), FileStream::Mode::CreateNew);
        FAIL();
    } catch (const platform::FileExistsError&) {
        FAIL() << "a missing folder is no taken name";
    } catch (const platform::FileOpenError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file " + dir.File("missing/new.bin").toStdString());
    }
}

TEST(Streams, OpenErrorsNameTheFile)
{
    testsupport::TestDir dir;
    const QString missingFolder = dir.File("no/such/folder/x.wav");
    try {
        FileStream stream(missingFolder, FileStream::Mode::Create);
        FAIL() << "created a file in a missing folder";
    } catch (const platform::FileOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file " + missingFolder.toStdString());
    }
    try {
        FileStream stream(dir.File("missing.wav"), FileStream::Mode::OpenRead);
        FAIL() << "opened a missing file";
    } catch (const platform::FileOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + dir.File("missing.wav").toStdString());
    }
}

TEST(Streams, WriteToAFullDeviceReportsAShortCount)
{
    FileStream full("/dev/full", FileStream::Mode::OpenReadWrite);
    // /dev/full accepts opening but fails every write, which shows as a count of 0 rather than an
    // exception.
    EXPECT_EQ(full.Write("abc", 3), 0);
}

TEST(Streams, AssertionFailureNamesFileAndLine)
{
    try {
        PLATFORM_ASSERT(1 + 1 == 3);
        FAIL();
    } catch (const platform::AssertionFailure& failure) {
        // __LINE__ here is four lines below the assertion, so moving either line changes the
        // expected text. Only the file's base name appears.
        EXPECT_EQ(failure.Message(), "Assertion failed: 1 + 1 == 3 (StreamTest.cpp, line "
                                         + std::to_string(__LINE__ - 4) + ")");
    }
}
