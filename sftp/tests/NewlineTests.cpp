// Newline detection as a table, block conversion at every split of small inputs, the resume
// reason texts, and the adaptive block size driven by given wait times.
#include "sftp/Newline.h"
#include "sftp/TransferWindow.h"

#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

using namespace SFTP;

namespace {

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(NewlineDetection, Table)
{
    struct Row {
        const char* what;
        std::string sample;
        std::string expected;
    };
    // Each high byte stands before a space or a letter, so none of the 120 can belong to a UTF-8
    // sequence; the LF at the end must not change the verdict.
    const std::string latin1 = Repeat("caf\xE9 na\xEFve \xE0 ", 40) + "\n";
    // Nine bytes a line: three two-byte characters, a space, x and LF. Starting at 1 therefore
    // leaves a lone continuation byte in front, and 594 bytes are exactly 66 lines.
    const std::string utf8 = Repeat("\xC3\xA9\xC3\xA8\xC3\xA0 x\n", 200);
    // The NUL row passes its length, 11, because a plain literal would end at the NUL.
    const Row rows[] = {
        {"20 CR LF and 3 lone LF", Repeat(std::string(40, 'a') + "\r\n", 20) + "x\ny\nz\n", "\r\n"},
        {"10 CR LF and 10 LF: mixed", Repeat("a\r\n", 10) + Repeat("b\n", 10), ""},
        {"LF only", Repeat("abc\n", 30), "\n"},
        {"LF CR", Repeat("abc\n\r", 30), "\n\r"},
        {"CR only", Repeat("abc\r", 30), "\r"},
        {"no newline at all", "plain words", ""},
        {"NUL is binary", std::string("text\n\0more\n", 11), ""},
        {"DEL is binary", "text\n\x7Fmore\n", ""},
        {"tabs, form feeds, escapes and bells are text", "a\tb\x0C\x1B\x07\x08\n", "\n"},
        {"Latin-1 with many high bytes", latin1, ""},
        {"UTF-8 cut by the sample end", utf8.substr(0, 999), "\n"},
        {"UTF-8 starting inside a character", utf8.substr(1, 600), "\n"},
        {"UTF-8 with a malformed tail: dropped like a cut one", utf8.substr(0, 600) + "\xC0\x80", "\n"},
        {"UTF-8 with a malformed sequence before the tail", "x\xC0\x80" + utf8.substr(0, 594), ""},
        {"five continuation bytes first", std::string(5, '\x80') + Repeat("\xC3\xA9\n", 10), ""},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DetectNewline(row.sample), row.expected) << row.what;
}

TEST(BlockConversion, EverySplitOfSmallInputsGivesTheWholeConversion)
{
    struct Row {
        std::string input, source, target, expected;
    };
    const Row rows[] = {
        {"a\r\r\nb", "\r\n", "\n", "a\r\nb"},
        {"x\r\ny\r\n\r\nz\r", "\r\n", "\n", "x\ny\n\nz\r"},
        {"one\ntwo\n\nthree", "\n", "\r\n", "one\r\ntwo\r\n\r\nthree"},
        {"\n\r\n\r\n", "\n\r", "\r\n", "\r\n\r\n\n"},
        {"same", "\n", "\n", "same"},
    };
    for (const Row& row : rows) {
        // Both sizes are made signed first because the text can shrink: the first row goes from 5
        // bytes to 4, so its blocks must add up to -1.
        const int64_t whole = static_cast<int64_t>(row.expected.size()) - static_cast<int64_t>(row.input.size());
        // Both cuts run from 0 to the full length, so blocks may be empty as well as end inside a
        // newline; the 5-byte first row gives 21 splits.
        for (size_t a = 0; a <= row.input.size(); ++a)
            for (size_t b = a; b <= row.input.size(); ++b) {
                std::string carry;
                std::string out;
                int64_t change = 0;
                for (std::string block : {row.input.substr(0, a), row.input.substr(a, b - a), row.input.substr(b)}) {
                    change += ConvertBlock(carry, block, row.source, row.target);
                    out += block;
                }
                // The second row needs this: no LF follows its last CR, so that CR is still in the
                // carry and must come out unchanged.
                out += carry; // written as the last block at the end of the file
                EXPECT_EQ(out, row.expected) << row.input << " split " << a << "," << b;
                EXPECT_EQ(change, whole) << row.input << " split " << a << "," << b;
            }
    }
}

// The returned change counts converted newlines, not bytes held back: the first call shortens the
// block by one yet returns 0, and the second returns -1 though its block keeps its length.
TEST(BlockConversion, ABlockEndingInCrHoldsItBack)
{
    std::string carry;
    std::string block = "abc\r";
    EXPECT_EQ(ConvertBlock(carry, block, "\r\n", "\n"), 0);
    EXPECT_EQ(block, "abc");
    EXPECT_EQ(carry, "\r");
    block = "\ndef";
    EXPECT_EQ(ConvertBlock(carry, block, "\r\n", "\n"), -1);
    EXPECT_EQ(block, "\ndef");
}

TEST(ResumeTexts, ReasonsAndUnknownCodes)
{
    // 1 lies just past the code for "available", 256 and 261 just outside the run 257 to 260;
    // these three must get the general text.
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "Resume is available."},
        {257, "Files opened in text mode cannot be resumed."},
        {258, "Target file is already larger than source file."},
        {259, "Text files for which conversion is required cannot be resumed."},
        {260, "Target and source files differ."},
        {1, "Resume is unavailable."},
        {256, "Resume is unavailable."},
        {261, "Resume is unavailable."},
    };
    for (const auto& [code, text] : rows)
        EXPECT_EQ(ResumeReasonText(code), ToWideString(ascstring(text))) << code;
}

TEST(AdaptiveBlockSize, TheFourthReplyIsTheFirstToChangeTheSize)
{
    // The expected values fit a target of bytes * 500 / (wait + 1), a step of half the distance to
    // it, then the limits 1000 and 32768. For 199 ms: 500000 / 200 = 2500, and 1000 + 1500 / 2 =
    // 1750. For the longest wait the + 1 must not wrap at 32 bits.
    struct Row {
        const char* what;
        uint32_t waitMs;
        uint32_t bytes;
        uint32_t expected;
    };
    const Row rows[] = {
        {"1000 bytes at once: half-way to 500000, clamped", 0, 1000, 32768},
        {"1000 bytes in 999 ms: target 500, never below the minimum", 999, 1000, 1000},
        {"1000 bytes in 199 ms: target 2500, half-way up", 199, 1000, 1750},
        {"the longest wait does not divide by zero", 0xFFFFFFFF, 1000, 1000},
    };
    for (const Row& row : rows) {
        BlockSizer sizer(1000, 1000, 32768, 500, 2);
        for (int i = 0; i < 3; ++i) {
            sizer.OnReply(row.waitMs, row.bytes);
            EXPECT_EQ(sizer.Size(), 1000u) << row.what;
        }
        sizer.OnReply(row.waitMs, row.bytes);
        EXPECT_EQ(sizer.Size(), row.expected) << row.what;
    }
    BlockSizer down(32768, 1000, 32768, 500, 2);
    for (int i = 0; i < 3; ++i)
        down.OnReply(0, 32768);
    down.OnReply(1000, 32768); // target 16367: half-way down, rounding the step up
    // 32768 * 500 / 1001 is 16367; the distance, 16401, is odd and its half rounds up to 8201,
    // which leaves 24567.
    EXPECT_EQ(down.Size(), 32768u - (32768u - 16367u + 1) / 2);
}

} // namespace
