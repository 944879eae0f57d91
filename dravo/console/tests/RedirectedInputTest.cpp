// Decoding redirected input: marks (also split across reads), UTF-16 in both byte orders, UTF-8,
// invalid sequences and the end of the input.
#include "dravo/console/RedirectedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives its blocks one per read, then the end.
class Blocks : public InputByteSource {
public:
    explicit Blocks(std::vector<std::string> blocks) : m_blocks(std::move(blocks)) {}
    DWORD Read(BYTE* buffer, DWORD count) override
    {
        // Zero bytes mean the end, and the index stays put, so later reads report it again.
        if (m_next == m_blocks.size())
            return 0;
        const std::string& block = m_blocks[m_next++];
        // Blocks are handed over whole, so each one in a test must fit the reader's buffer.
        EXPECT_LE(block.size(), count);
        std::copy(block.begin(), block.end(), buffer);
        return static_cast<DWORD>(block.size());
    }
    size_t Reads() const { return m_next; }

private:
    std::vector<std::string> m_blocks;
    size_t m_next = 0;
};

// Runs a fresh decoder over the blocks until it reports the end. Each call yields one UTF-16 unit,
// so a character beyond U+FFFF arrives as two.
std::u16string DecodeAll(const std::vector<std::string>& blocks, bool fromPipe = true,
                         RedirectedInput::Encoding* chosen = nullptr)
{
    Blocks source(blocks);
    RedirectedInput input;
    std::u16string text;
    for (WCHAR character; input.NextChar(source, fromPipe, character);)
        text.push_back(character);
    EXPECT_TRUE(input.AtEnd());
    WCHAR after = 0;
    EXPECT_FALSE(input.NextChar(source, fromPipe, after)) << "the end stays";
    if (chosen != nullptr)
        *chosen = input.ChosenEncoding();
    return text;
}

using Encoding = RedirectedInput::Encoding;

TEST(RedirectedInputTest, MarksChooseTheEncodingAndAreSkippedOnce)
{
    // Blocks with zero bytes need an explicit length, or the text would end at the first zero.
    // Some literals are split so that a hex escape does not take in a following letter such as the
    // a.
    const struct {
        const char* what;
        std::vector<std::string> blocks;
        Encoding encoding;
        std::u16string text;
    } cases[] = {
        {"UTF-16 LE, the mark alone in the first block", {"\xFF\xFE", std::string("a\0b\0", 4)}, Encoding::Utf16Le,
         u"ab"},
        {"UTF-16 LE, the mark split", {"\xFF", std::string("\xFE" "a\0\xAC\x20", 5)}, Encoding::Utf16Le, u"a\x20AC"},
        {"UTF-16 BE, a unit split", {std::string("\xFE\xFF\0", 3), std::string("a\xFE\xFF", 3)}, Encoding::Utf16Be,
         u"a\xFEFF"},
        {"UTF-16 BE, an odd last byte", {std::string("\xFE\xFF\0a\0", 5)}, Encoding::Utf16Be, u"a\xFFFD"},
        {"UTF-8, the mark split twice", {"\xEF", "\xBB", "\xBF" "ls\r\n"}, Encoding::Utf8, u"ls\r\n"},
        {"UTF-8, a second mark is text", {"\xEF\xBB\xBF\xEF\xBB\xBF" "x"}, Encoding::Utf8, u"\xFEFFx"},
        {"no mark from a pipe", {"dir\n"}, Encoding::Oem, u"dir\n"},
        {"only a mark", {"\xFF\xFE"}, Encoding::Utf16Le, u""},
    };
    // In the row with a split unit, the bytes after the mark are 00, then 61 FE FF in the next
    // read. They pair up as U+0061 and U+FEFF, and the latter is kept as text because only a mark
    // at the start is skipped.
    for (const auto& c : cases) {
        // No row expects this starting value, so a choice that was never made fails the
        // comparison.
        Encoding chosen = Encoding::Undecided;
        EXPECT_EQ(DecodeAll(c.blocks, true, &chosen), c.text) << c.what;
        EXPECT_EQ(chosen, c.encoding) << c.what;
    }
    Encoding chosen = Encoding::Undecided;
    // Without a mark the kind of source decides: OEM for a pipe, as in the table, ANSI for a file.
    DecodeAll({"x"}, false, &chosen);
    EXPECT_EQ(chosen, Encoding::Ansi) << "no mark from a file";
}

TEST(RedirectedInputTest, InvalidSequencesYieldReplacementAndDecodingGoesOn)
{
    // The number of replacements matters: C0 AF and ED A0 80 each give one for the whole sequence,
    // while three FF bytes give three. No row has a mark, so the pipe's OEM choice applies, and
    // the expected texts hold where that code page is UTF-8.
    const struct {
        const char* what;
        std::vector<std::string> blocks;
        std::u16string text;
    } cases[] = {
        {"a stray continuation byte", {"a\x80" "b"}, u"a\xFFFD" "b"},
        {"a broken sequence keeps the byte that broke it", {"\xE2\x41" "B"}, u"\xFFFD" "AB"},
        {"an overlong form", {"\xC0\xAF" "z"}, u"\xFFFDz"},
        {"bytes that never start a character", {"\xFF\xFF\xFF" "q"}, u"\xFFFD\xFFFD\xFFFDq"},
        {"a sequence cut by the end of input", {"ok\xE2\x82"}, u"ok\xFFFD"},
        {"a sequence split across reads", {"\xE2", "\x82", "\xAC!"}, u"\x20AC!"},
        {"beyond U+FFFF: both surrogates", {"\xF0\x9F\x98\x80."}, u"\xD83D\xDE00."},
        {"an encoded surrogate", {"\xED\xA0\x80" "k"}, u"\xFFFDk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeAll(c.blocks), c.text) << c.what;
}

TEST(RedirectedInputTest, ReadsBlocksOnlyWhenTheBufferIsEmpty)
{
    Blocks source({"abc", "d"});
    RedirectedInput input;
    WCHAR character = 0;
    ASSERT_TRUE(input.NextChar(source, true, character));
    EXPECT_EQ(source.Reads(), 1u);
    input.NextChar(source, true, character);
    input.NextChar(source, true, character);
    // The first block still held the second and third characters. Reading earlier than needed
    // could wait on the source while decoded text is at hand.
    EXPECT_EQ(source.Reads(), 1u);
    ASSERT_TRUE(input.NextChar(source, true, character));
    EXPECT_EQ(character, u'd');
    EXPECT_EQ(source.Reads(), 2u);
}

} // namespace
