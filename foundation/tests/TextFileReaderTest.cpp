// The text-file reader on real files: encodings with and without marks, line ends, both limits,
// cut characters, block boundaries, reopening and failures.
#include "foundation/TextFileReader.h"

#include "KvLibTestSupport.h"

using namespace std::string_literals;

namespace {

// The lines every encoding case holds, and the same text as UTF-8.
const std::vector<std::u16string> kLines = {u"first", u"caf\u00E9 \u00C4\u00D6\u00DC", u"", u"last"};
// Must stay in step with kLines, kUtf16Text and the 1252 row of kEncodings, which spell the same
// text. The two line feeds in a row make the empty line, and "last" has no line feed, so an
// unfinished final line is covered too.
const std::string kUtf8Text = "first\ncaf\xC3\xA9 \xC3\x84\xC3\x96\xC3\x9C\n\nlast";

// Splits each unit with shifts, so the result does not depend on the byte order of the machine:
// U+00E9 becomes E9 00, or 00 E9 when bigEndian is set.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const std::u16string kUtf16Text = u"first\ncaf\u00E9 \u00C4\u00D6\u00DC\n\nlast";

struct EncodingCase {
    const char* name;
    std::string bytes;
    // Matters only for bytes without a mark; a mark in the file outranks it.
    bool utf16;      // what Open is told
    UINT codePage;
    bool bigEndian;
};

// The third row asks for big-endian UTF-16 but its bytes start with a UTF-8 mark, and the mark
// must win. The rows without a mark depend wholly on what Open is told.
const EncodingCase kEncodings[] = {
    {"Utf8WithMark", "\xEF\xBB\xBF" + kUtf8Text, false, 0, false},
    {"Utf8WithoutMark", kUtf8Text, false, CP_UTF8, false},
    {"Utf8MarkOverRequestedUtf16", "\xEF\xBB\xBF" + kUtf8Text, true, 0, true},
    {"Utf16LeWithMark", "\xFF\xFE" + Utf16Bytes(kUtf16Text, false), false, 0, false},
    {"Utf16BeWithMark", "\xFE\xFF" + Utf16Bytes(kUtf16Text, true), false, 0, false},
    {"Utf16LeWithoutMark", Utf16Bytes(kUtf16Text, false), true, 0, false},
    {"Utf16BeWithoutMark", Utf16Bytes(kUtf16Text, true), true, 0, true},
    {"CodePage1252", "first\ncaf\xE9 \xC4\xD6\xDC\n\nlast", false, 1252, false},
};

class TextFileReaderTest : public ::testing::Test {
protected:
    // Every line of a file with the given bytes, read as Open is told.
    std::vector<std::u16string> ReadAll(const std::string& bytes, bool utf16 = false, UINT codePage = 0,
                                        bool bigEndian = false)
    {
        m_dir.WriteBytes("text", bytes);
        // The same reader serves several calls within a test, so each Open has to start afresh,
        // even after an error or a file read to its end.
        m_reader.Open(m_dir.WidePath("text"), utf16, codePage, bigEndian);
        return RemainingLines();
    }

    std::vector<std::u16string> RemainingLines()
    {
        std::vector<std::u16string> lines;
        datavect<WCHAR> line;
        // The one line buffer is filled again on each turn, so its characters are copied out
        // before the next call.
        while (m_reader.ReadLine(line))
            lines.emplace_back(line.begin(), line.end());
        return lines;
    }

    // The message of the reader's error while reading bytes.
    std::string ReadError(const std::string& bytes)
    {
        try {
            ReadAll(bytes);
        } catch (const TextFileReader::Err& e) {
            return e.what();
        }
        // A missing exception shows up as a wrong message in the caller's comparison.
        return "no error";
    }

    // Declared before the reader, so it is destroyed after it: the reader is gone by the time the
    // directory is cleaned up.
    ScratchDirectory m_dir;
    TextFileReader m_reader;
};

class TextFileEncodings : public TextFileReaderTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(TextFileEncodings, GiveTheSameLines)
{
    const EncodingCase& c = GetParam();
    EXPECT_EQ(ReadAll(c.bytes, c.utf16, c.codePage, c.bigEndian), kLines);
}

INSTANTIATE_TEST_SUITE_P(Table, TextFileEncodings, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileReaderTest, EmptyFilesAndMarksAloneGiveNoLines)
{
    // The size in the message tells the cases apart: 0 for the empty file, 3 for the UTF-8 mark
    // and 2 for either UTF-16 mark.
    for (const std::string bytes : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"})
        EXPECT_TRUE(ReadAll(bytes).empty()) << bytes.size();
}

TEST_F(TextFileReaderTest, OnlyLineFeedsEndLines)
{
    // A carriage return stays in its line, before a line feed as well as alone. The two final line
    // feeds give one empty line, and nothing follows the last one.
    EXPECT_EQ(ReadAll("a\r\nb\rc\n\n"), (std::vector<std::u16string>{u"a\r", u"b\rc", u""}));
}

TEST_F(TextFileReaderTest, CharacterCutByTheEndOfTheFileBecomesAReplacement)
{
    // E2 82 are the first two bytes of a three-byte character, and together they give one U+FFFD.
    EXPECT_EQ(ReadAll("ok\nab\xE2\x82", false, CP_UTF8), (std::vector<std::u16string>{u"ok", u"ab\uFFFD"}));
    // The s suffix keeps the zero bytes, at which a plain literal would end. The final 'b' lacks
    // its second byte and becomes the replacement.
    EXPECT_EQ(ReadAll("\xFF\xFEo\0k\0\n\0a\0b"s, false), (std::vector<std::u16string>{u"ok", u"a\uFFFD"}));
}

TEST_F(TextFileReaderTest, InvalidBytesInsideABlockKeepTheOtherLines)
{
    EXPECT_EQ(ReadAll("one\nt\xFFwo\nthree\n", false, CP_UTF8),
              (std::vector<std::u16string>{u"one", u"t\uFFFDwo", u"three"}));
}

TEST_F(TextFileReaderTest, LinesAtTheCharacterLimitAndOverIt)
{
    // The limit does not count the line feed: exactly MaxLineChars characters pass, and one more
    // raises the error.
    const std::string atLimit(TextFileReader::MaxLineChars, 'x');
    EXPECT_EQ(ReadAll(atLimit + "\nnext"), (std::vector<std::u16string>{std::u16string(atLimit.size(), u'x'), u"next"}));

    // Over the limit inside one block: an error, not a lost line.
    const std::string message = ReadError("before\n" + atLimit + "y\nafter\n");
    EXPECT_EQ(message, "Error reading from file '" + m_dir.Path("text") +
                           "' - encountered line exceeds maximum size (32767 characters)");
}

TEST_F(TextFileReaderTest, LineWithoutEndOverTheBlockSize)
{
    // The line before is complete, so the error comes from the run of 'z' that fills a whole block
    // without a line feed.
    EXPECT_EQ(ReadError("short\n" + std::string(TextFileReader::BlockBytes, 'z')),
              "Error reading from file '" + m_dir.Path("text") +
                  "' - encountered line exceeds maximum size (65536 bytes)");
    datavect<WCHAR> line;
    EXPECT_THROW(m_reader.ReadLine(line), TextFileReader::Err) << "the error stays";
}

TEST_F(TextFileReaderTest, LinesAcrossManyBlocksArriveWhole)
{
    // Carriage returns and line feeds fall on every side of the block boundaries.
    std::string bytes;
    std::vector<std::u16string> expected;
    for (int i = 0; bytes.size() < 5 * TextFileReader::BlockBytes; ++i) {
        const std::string line = std::string(i % 97, 'a' + i % 26) + (i % 3 == 0 ? "\r" : "") + (i % 5 ? "" : "\rz");
        bytes += line + "\n";
        expected.emplace_back(line.begin(), line.end());
    }
    EXPECT_EQ(ReadAll(bytes), expected);
}

// A carriage return as the last byte of the first 64 KB read: lines stay as the file has them.
struct BoundaryCase {
    const char* name;
    std::string tail;                       // the bytes behind the carriage return
    std::vector<std::u16string> lastLines;  // the lines from the one with the carriage return on
};

class TextFileBlockBoundary : public TextFileReaderTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(TextFileBlockBoundary, CarriageReturnEndingTheFirstRead)
{
    std::string bytes;
    std::vector<std::u16string> expected;
    // Adds two bytes at a time and stops at 65532; the four bytes of "xab\r" then fill the 65536
    // exactly, with the carriage return last.
    while (bytes.size() + 4 < TextFileReader::BlockBytes) {
        bytes += "p\n";
        expected.emplace_back(u"p");
    }
    bytes += "xab\r";
    // If BlockBytes changed so that the sum no longer came out even, the carriage return would
    // miss the boundary and the cases would prove nothing.
    ASSERT_EQ(bytes.size(), TextFileReader::BlockBytes);
    expected.insert(expected.end(), GetParam().lastLines.begin(), GetParam().lastLines.end());
    EXPECT_EQ(ReadAll(bytes + GetParam().tail), expected);
}

const BoundaryCase kBoundaryCases[] = {
    {"LineFeedInTheNextRead", "\nnext\n", {u"xab\r", u"next"}},  // no empty line in between
    {"LoneCarriageReturn", "z\n", {u"xab\rz"}},                  // the line is not split
};

INSTANTIATE_TEST_SUITE_P(Table, TextFileBlockBoundary, ::testing::ValuesIn(kBoundaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFileReaderTest, ReopeningDropsTheLinesOfTheFirstFile)
{
    m_dir.WriteBytes("text", "one\ntwo\n");
    m_reader.Open(m_dir.WidePath("text"));
    datavect<WCHAR> line;
    // Reads only the first line, so "two" is still waiting when the other file is opened and must
    // not appear.
    ASSERT_TRUE(m_reader.ReadLine(line));
    m_dir.WriteBytes("other", "three\n");
    m_reader.Open(m_dir.WidePath("other"));
    EXPECT_EQ(RemainingLines(), std::vector<std::u16string>{u"three"});
}

TEST_F(TextFileReaderTest, FailuresToOpenAndToRead)
{
    try {
        m_reader.Open(m_dir.WidePath("missing"));
        FAIL() << "no exception";
    } catch (const TextFileReader::Err& e) {
        EXPECT_EQ(std::string(e.what()), "Error opening file '" + m_dir.Path("missing") +
                                             "' - CreateFile() failed with the following error: " +
                                             TException::NarrowMessage(SystemError(ERROR_FILE_NOT_FOUND)));
    }
    // Never opened, so ReadMore must raise the reader's own error instead of trying to read.
    TextFileReader closed;
    try {
        closed.ReadMore();
        FAIL() << "no exception";
    } catch (const TextFileReader::Err& e) {
        EXPECT_STREQ(e.what(), "TextFileReader::ReadMore() - no file is open");
    }
}

TEST_F(TextFileReaderTest, FileHeldWithoutSharingCannotBeOpened)
{
    m_dir.WriteBytes("held", "line\n");
    // Has to stay alive until Open has been tried, since its handle is what blocks the file.
    const KvLib::File holder(m_dir.WidePath("held"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, 0, 0);
    try {
        m_reader.Open(m_dir.WidePath("held"));
        FAIL() << "no exception";
    } catch (const TextFileReader::Err& e) {
        // Error 32 is the sharing violation. Only the number is looked for, as the words around it
        // can vary with the system.
        EXPECT_NE(std::string(e.what()).find("Windows error 32"), std::string::npos) << e.what();
    }
}

} // namespace
