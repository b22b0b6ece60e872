/*
 * Checks TdeSubStream as a window over part of a 20-byte MemoryStream. Reads and seeks stay inside
 * the window, and two windows on one parent each keep their own position. A write that would cross
 * the end is refused whole, the constructor rejects bounds outside the parent, and deleting a
 * window calls its destroy callback.
 */
#include "deaudio/TdeSubStream.h"
#include "deaudio/deExceptions.h"
#include "platform/system/MemoryStream.h"

#include <gtest/gtest.h>

using platform::SeekOrigin;

namespace {

class SubStream : public testing::Test {
protected:
    platform::MemoryStream parent{QByteArray("0123456789ABCDEFGHIJ")};
};

}  // namespace

TEST_F(SubStream, ReadsOnlyInsideItsWindow)
{
    // Offset 5 and length 10 cover parent bytes 5 to 14.
    TdeSubStream window(parent, 5, 10);  // "56789ABCDE"
    EXPECT_EQ(window.Size(), 10);
    EXPECT_EQ(parent.Position(), 5) << "the parent starts at the window";
    char buffer[16] = {};
    // -3 from the end of a 10-byte window is position 7, leaving 3 bytes to read.
    EXPECT_EQ(window.Seek(-3, SeekOrigin::End), 7);
    EXPECT_EQ(window.Read(buffer, 16), 3) << "a read near the end returns what is left";
    EXPECT_STREQ(buffer, "CDE");
    EXPECT_EQ(window.Read(buffer, 16), 0);
}

TEST_F(SubStream, SeekIsClampedToTheWindow)
{
    TdeSubStream window(parent, 5, 10);
    // Seeks are clamped: 100 lands on 10, and -100 from 10 lands on 0. The parent then follows the
    // window, so 4 puts it at 5 + 4 = 9.
    EXPECT_EQ(window.Seek(100, SeekOrigin::Beginning), 10);
    EXPECT_EQ(window.Seek(-100, SeekOrigin::Current), 0);
    EXPECT_EQ(window.Seek(4, SeekOrigin::Current), 4);
    EXPECT_EQ(parent.Position(), 9);
}

TEST_F(SubStream, TwoWindowsOnOneParentEachReadTheirOwnBytes)
{
    TdeSubStream first(parent, 0, 5);
    TdeSubStream second(parent, 10, 5);
    QByteArray fromFirst, fromSecond;
    char c;
    // Reads alternate between the windows, so each read must reposition the shared parent to its
    // own window's offset.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(first.Read(&c, 1), 1);
        fromFirst += c;
        ASSERT_EQ(second.Read(&c, 1), 1);
        fromSecond += c;
    }
    EXPECT_EQ(fromFirst, "01234");
    EXPECT_EQ(fromSecond, "ABCDE");
}

TEST_F(SubStream, WritesStayInsideTheWindow)
{
    TdeSubStream window(parent, 2, 4);
    EXPECT_EQ(window.Write("xy", 2), 2);
    try {
        // Position 2 plus 3 bytes is 5, beyond the 4-byte window, so none of it is written.
        window.Write("abc", 3);
        FAIL();
    } catch (const ESubStreamError& error) {
        EXPECT_EQ(error.Message(), "Write past end of sub stream.");
    }
    EXPECT_EQ(window.Position(), 2) << "position unchanged";
    EXPECT_EQ(parent.Data(), "01xy456789ABCDEFGHIJ") << "nothing of the refused write";
}

TEST_F(SubStream, WindowMustLieInsideItsParent)
{
    // 15 + 6 = 21 passes the 20-byte end, -1 is negative and 20 + 1 also passes the end. An empty
    // window exactly at the end is allowed.
    EXPECT_THROW(TdeSubStream(parent, 15, 6), platform::AssertionFailure);
    EXPECT_THROW(TdeSubStream(parent, -1, 2), platform::AssertionFailure);
    EXPECT_THROW(TdeSubStream(parent, 20, 1), platform::AssertionFailure);
    TdeSubStream emptyAtEnd(parent, 20, 0);
    char c;
    EXPECT_EQ(emptyAtEnd.Read(&c, 1), 0);
}

TEST_F(SubStream, DestructionNotifiesItsOwner)
{
    TdeSubStream* notified = nullptr;
    auto* window = new TdeSubStream(parent, 0, 1);
    window->SetOnDestroy([&](TdeSubStream* w) { notified = w; });
    delete window;
    EXPECT_EQ(notified, window);
}
