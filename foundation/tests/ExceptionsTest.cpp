// TException family and the system error texts.
#include "foundation/Exceptions.h"

#include "foundation/BuiltInErrorText.h"
#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Error codes are turned into text on three levels, and the tests check each level and how they
// join. WindowsErrorLabel names the code, SystemErrorText describes it, and SystemError's what()
// puts the two together, with the failed call in front when one is given. BuiltInErrorText is
// checked against a table of fixed texts and a generic sentence for other codes. The TException
// tests then follow a message from its wide or narrow form to what() and NarrowMessage.
struct LabelCase {
    DWORD code;
    const char* label;
};

class SystemErrorLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SystemErrorLabel, MessageIsLabelColonSystemText)
{
    const DWORD code = GetParam().code;
    EXPECT_EQ(std::string(WindowsErrorLabel(code)), GetParam().label);
    const std::string text = SystemErrorText(code);
    // Has to stop the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    // Windows message texts normally end in a line break; it must be gone so that the text can
    // close a one-line message.
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    const SystemError error(code);
    EXPECT_EQ(error.Code(), code);
    EXPECT_EQ(std::string(error.what()), std::string(GetParam().label) + ": " + text);
}

// Labels are decimal up to 99999 and eight hexadecimal digits from 100000 on, so 100000, which is
// 0x186a0, appears as 0x000186a0.
INSTANTIATE_TEST_SUITE_P(Table, SystemErrorLabel, ::testing::Values(
    LabelCase{0, "Windows error 0"},
    LabelCase{5, "Windows error 5"},
    LabelCase{7, "Windows error 7"},
    LabelCase{10061, "Windows error 10061"},
    LabelCase{99999, "Windows error 99999"},
    LabelCase{100000, "Windows error 0x000186a0"},
    LabelCase{0xC0000005, "Windows error 0xc0000005"},
    LabelCase{0xFFFFFFFF, "Windows error 0xffffffff"}));

TEST(SystemError, MessageOfACommonCode)
{
    EXPECT_STREQ(SystemError(2).what(), "Windows error 2: The system cannot find the file specified.");
    EXPECT_STREQ(SystemError(5).what(), "Windows error 5: Access is denied.");
}

TEST(SystemError, NamesTheFailedCall)
{
    const SystemError error(cpstring("WSACreateEvent()", cpstring::UpToZero, CP_ACP), 10055);
    EXPECT_EQ(error.Code(), 10055u);
    EXPECT_EQ(std::string(error.what()), "The system function WSACreateEvent() failed: Windows error 10055: " +
                                             SystemErrorText(10055));
    // The code appears twice in different forms: the label pads it to eight digits, while the
    // generic sentence writes 0x186a0 without padding.
    EXPECT_STREQ(SystemError(cpstring("CreateEvent()", cpstring::UpToZero, CP_ACP), 100000).what(),
                 "The system function CreateEvent() failed: Windows error 0x000186a0: Error code 0x186a0 received.");
}

struct BuiltInCase {
    DWORD code;
    const char* text;
};

class BuiltInErrorTexts : public ::testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInErrorTexts, WhenTheSystemHasNone) { EXPECT_EQ(BuiltInErrorText(GetParam().code), GetParam().text); }

// The table has gaps even among small codes: 5 has a text, while 7 and 0 fall through to the
// generic sentence, in lowercase hexadecimal without leading zeros.
INSTANTIATE_TEST_SUITE_P(Table, BuiltInErrorTexts, ::testing::Values(
    BuiltInCase{1, "Incorrect function."},
    BuiltInCase{5, "Access is denied."},
    BuiltInCase{14, "Not enough storage is available to complete this operation."},
    BuiltInCase{2245, "The password does not meet the password policy requirements. Check the minimum password "
                      "length, password complexity and password history requirements."},
    BuiltInCase{10057, "A request to send or receive data was disallowed because the socket is not connected and "
                       "(when sending on a datagram socket using a sendto call) no address was supplied."},
    BuiltInCase{10052, "The connection has been broken due to keep-alive activity detecting a failure while the "
                       "operation was in progress."},
    BuiltInCase{10058, "A request to send or receive data was disallowed because the socket had already been shut "
                       "down in that direction with a previous shutdown call."},
    BuiltInCase{10060, "A connection attempt failed because the connected party did not properly respond after a "
                       "period of time, or established connection failed because connected host has failed to "
                       "respond."},
    BuiltInCase{10061, "No connection could be made because the target machine actively refused it."},
    BuiltInCase{11001, "No such host is known."},
    // codes outside the table
    BuiltInCase{7, "Error code 0x7 received."},
    BuiltInCase{0, "Error code 0x0 received."},
    BuiltInCase{0xC00000FD, "Error code 0xc00000fd received."}));

TEST(TException, WideMessageIsConvertedOnFirstUse)
{
    const WException error(widestring(u"abc"));
    EXPECT_STREQ(error.what(), "abc");
    EXPECT_EQ(std::string(TException::NarrowMessage(error)), "abc");

    // a non-ASCII wide message reaches what() in the ANSI code page
    const WException accented(widestring(u"\u00e9t\u00e9"));
    // The expected bytes are made with the same code page the process uses, so the test does not
    // depend on which one is active.
    EXPECT_EQ(std::string(accented.what()), std::string(ToCodePageString(widestring(u"\u00e9t\u00e9"), GetACP())));

    const WException empty{widestring()};
    // EXPECT_STREQ tells a null pointer from an empty string, so what() must return a real, empty
    // text here.
    EXPECT_STREQ(empty.what(), "");
}

TEST(TException, NarrowMessageIsNeverConverted)
{
    // Three bytes tagged as code page 1252. They must come out unchanged even where the ANSI code
    // page is a different one, and NarrowMessage must keep the tag so that a reader can still
    // decode them.
    const cpstring text("\xe9t\xe9", 3, 1252);
    const AException error(text);
    EXPECT_STREQ(error.what(), "\xe9t\xe9");
    const cpstring narrow = TException::NarrowMessage(error);
    EXPECT_EQ(narrow.CodePage(), 1252u);
    EXPECT_EQ(std::string(narrow), "\xe9t\xe9");

    // A copy must carry the message along, as exceptions may be copied when thrown or caught by
    // value.
    const AException copy(error);
    EXPECT_STREQ(copy.what(), "\xe9t\xe9");
}

} // namespace
