// The failure sentences of operation codes and listings, the -r and -o hints, and the full
// transfer failure text.
#include "sftp/FailureTexts.h"
#include "sftp/SftpConstants.h"
#include "sftp/SftpStatus.h"
#include "sftp/SupportRoutines.h"
#include "sftp/TransferRequests.h"
#include "sftp/tests/TestSession.h"
#include "sftp/tests/TransferSinks.h"

#include <gtest/gtest.h>

using namespace SFTP;
using SftpTest::Narrow;

namespace {

// Codes without a sentence of their own, such as 202 and 299, fall back to the general one. So
// does 256, because listing codes are known only to ListFailureText; handing a listing failure to
// the wrong function loses its text.
TEST(FailureTexts, OperationCodes)
{
    const std::pair<uint32_t, const char*> rows[] = {
        {300, "Opening remote file failed."},      {100, "Opening local file failed."},
        {101, "Reading local file failed."},       {302, "Writing remote file failed."},
        {310, "Creating remote directory failed."}, {120, "Getting local file size failed."},
        {321, "Setting remote file size failed."}, {201, "Setting local file modify time failed."},
        {401, "Setting remote file modify time failed."}, {400, "Getting remote file modify time failed."},
        {1, "Cannot resume file."},                {0, "Unexpected error occured."},
        {202, "Unexpected error occured."},        {299, "Unexpected error occured."},
        {256, "Unexpected error occured."},
    };
    for (const auto& [code, text] : rows)
        EXPECT_EQ(Narrow(OperationFailureText(code)), text) << code;
    EXPECT_EQ(Narrow(ListFailureText(256)), "Opening remote directory for listing failed.");
    EXPECT_EQ(Narrow(ListFailureText(257)), "Listing remote directory failed.");
    EXPECT_EQ(Narrow(ListFailureText(0)), "Unexpected error occured.");
}

// The hint depends on how sure the cause is. Code 11 says that the file exists, so the advice is
// given outright; code 4 is a general failure, so it starts with "If the file already exists". A
// resumed upload that fails with code 11 gets no hint, while the resumed download whose local file
// exists still does.
TEST(FailureTexts, HintsAndFullTexts)
{
    TransferSettings plain;
    TransferSettings resumed;
    resumed.m_resume = true;
    // The failure keeps only a pointer to the settings, so plain and resumed must live until the
    // last row has been checked.
    const auto failure = [](TransferSettings* request, uint32_t operation, bool status, bool windows, uint32_t code,
                            const char* text) {
        TransferInterface::FailureInfo f;
        f.request = request;
        f.operation = operation;
        f.hasStatus = status;
        f.hasWindowsError = windows;
        f.code = code;
        f.text = SftpTest::W(text);
        return f;
    };
    struct Row {
        TransferInterface::FailureInfo failure;
        // Chooses the command named at the end of a hint: 'help get' for a download, 'help put'
        // for an upload.
        bool download;
        const char* text;
    };
    // The last two rows have no detail text: the sentence then ends in a full stop, without a
    // colon and an empty remainder, and a hint can still follow it.
    const Row rows[] = {
        {failure(&plain, 300, true, false, 11, "File already exists."), false,
         "Opening remote file failed: File already exists. Use -r to resume or -o to overwrite; see also 'help put'."},
        {failure(&plain, 300, true, false, 4, "Operation failed."), false,
         "Opening remote file failed: Operation failed. If the file already exists, use -r to resume or -o to "
         "overwrite; see also 'help put'."},
        {failure(&resumed, 300, true, false, 11, "File already exists."), false,
         "Opening remote file failed: File already exists."},
        {failure(&resumed, 100, false, true, 80, "The file exists."), true,
         "Opening local file failed: The file exists. Use -r to resume or -o to overwrite; see also 'help get'."},
        {failure(&plain, 400, false, false, 0, ""), true, "Getting remote file modify time failed."},
        {failure(&plain, 300, true, false, 4, ""), false,
         "Opening remote file failed. If the file already exists, use -r to resume or -o to overwrite; see also "
         "'help put'."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Narrow(TransferFailureText(row.failure, row.download)), row.text);
}

// Code 0 is the success case. The narrow text must carry the same addition for message and
// language as the wide one.
TEST(FailureTexts, StatusHelpers)
{
    const SftpStatus ok(0, widestring(), ascstring());
    const SftpStatus denied(3, SftpTest::W("no"), ascstring("en"));
    EXPECT_TRUE(ok.Succeeded());
    EXPECT_TRUE(denied.Failed());
    EXPECT_EQ(std::string(denied.AnsiText()), "Permission denied. Extended information (lang: en): no");
}

TEST(SupportRoutines, ColourMapsWildcardsAndDigitTests)
{
    // A single colour becomes a map with one entry, under key 0.
    EXPECT_EQ(MakeColorMap(2), (ColourMap{{0, 2}}));
    const std::pair<const char*, bool> masks[] = {{"*.txt", true}, {"a?c", true}, {"plain", false}, {"", false}};
    for (const auto& [text, expected] : masks)
        EXPECT_EQ(HasWildcards(SftpTest::W(text)), expected) << text;
    struct Row {
        const char* text;
        bool octal;
        bool decimal;
    };
    // An empty string passes both digit tests, since it holds no character that fails them, so a
    // caller that needs a number must check for emptiness itself. A sign is not a digit, hence -1
    // fails; 0789 fails only as octal because of 8 and 9.
    const Row rows[] = {{"0755", true, true}, {"0789", false, true}, {"", true, true}, {"12a", false, false},
                        {"-1", false, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(IsOctalNumber(row.text), row.octal) << row.text;
        EXPECT_EQ(IsDecimalNumber(row.text), row.decimal) << row.text;
    }
}

} // namespace
