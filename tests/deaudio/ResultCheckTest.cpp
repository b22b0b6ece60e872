/*
 * Checks that CheckMMResult throws the requested exception type for every nonzero code. Each
 * listed code has a fixed message, and any other code gets a generic message that carries the code
 * in decimal. A context prefix is joined ahead of the message with CR LF. Code zero raises
 * nothing. MMResultMessage builds the same text directly and copies the prefix verbatim, percent
 * signs included.
 */
#include "deaudio/deExceptions.h"
#include "deaudio/deResultCheck.h"

#include <gtest/gtest.h>

namespace {

struct ResultCase {
    std::uint32_t code;
    const char* message;  // as raised without a prefix
};

// Names each case only by its code in test output, so a failing instance reports the code instead
// of gtest's byte dump of an unknown struct.
void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << "code " << c.code;
}

class ResultCheck : public testing::TestWithParam<ResultCase> {};

// Codes 1, 9, 515 and 4000000000 are not in the table of known codes, so they get the generic text
// with the full unsigned value; 34 and 514 share one message.
const ResultCase resultCases[] = {
    {2, "Bad device ID."},
    {3, "Driver not enabled."},
    {4, "Device already allocated."},
    {5, "The specified handle is invalid."},
    {6, "A suitable driver is not available to provide valid format selections."},
    {7, "The system is unable to allocate resources."},
    {8, "Function not supported."},
    {10, "At least one flag is invalid."},
    {11, "At least one parameter is invalid."},
    {12, "Device handle in use."},
    {32, "The selected audio format is not supported on this machine."},
    {33, "Audio device is still playing."},
    {34, "Cannot perform this action on a header that has not been prepared."},
    {35, "Device is synchronous."},
    {512, "The requested operation cannot be performed."},
    {513, "The conversion stream is already in use."},
    {514, "Cannot perform this action on a header that has not been prepared."},
    {1, "An unexpected error has occurred (code #1)."},
    {9, "An unexpected error has occurred (code #9)."},
    {515, "An unexpected error has occurred (code #515)."},
    {4000000000u, "An unexpected error has occurred (code #4000000000)."},
};

}  // namespace

TEST_P(ResultCheck, RaisesTheCodesMessageWithAndWithoutContext)
{
    const ResultCase& c = GetParam();
    try {
        CheckMMResult<EACMAudioOutError>(c.code);
        FAIL() << "no exception for code " << c.code;
    } catch (const EACMAudioOutError& error) {
        EXPECT_EQ(error.Message(), c.message);
    }
    try {
        CheckMMResult<EACMConversionError>(c.code, "Error playing buffer.");
        FAIL() << "no exception for code " << c.code;
    } catch (const EACMConversionError& error) {
        // The prefix comes first, then CR LF, then the same text as the unprefixed call.
        EXPECT_EQ(error.Message(), std::string("Error playing buffer.\r\n") + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCode, ResultCheck, testing::ValuesIn(resultCases));

TEST(ResultCheckSuccess, CodeZeroDoesNothing)
{
    EXPECT_NO_THROW(CheckMMResult<EACMError>(0, "never shown"));
}

TEST(ResultCheckSuccess, PercentSignsInThePrefixStayLiteral)
{
    EXPECT_EQ(MMResultMessage(1, "100%s %d"),
              "100%s %d\r\nAn unexpected error has occurred (code #1).");
}
