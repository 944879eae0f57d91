// The text-file reader: blocks, byte-order marks, decoding and lines.
#include "foundation/TextFileReader.h"

#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

#include "codec/ByteOrderMark.h"
#include "codec/Utf16.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Turns a file's bytes into lines in two stages. ReadMore fills a byte block, cuts it behind its
// last line feed, decodes that part and moves the rest to the front for the next read. ReadLine
// hands out lines of the decoded text and calls ReadMore when they run out. Open comes first,
// because it sets the encoding, the empty block and the pending mark check the other steps rely
// on.
constexpr BYTE kLineFeed = 0x0A;

codec::ByteOrder Utf16Order(bool bigEndian) { return bigEndian ? codec::ByteOrder::Big : codec::ByteOrder::Little; }

// before, the path, after and tail: the shape of every message of the reader.
widestring Message(const char16_t* before, const widestring& path, const char16_t* after,
                   const std::u16string& tail = std::u16string())
{
    widestring text(before);
    text += path;
    text += after;
    text += tail;
    return text;
}

} // namespace

void TextFileReader::Open(const widestring& path, bool utf16, UINT codePage, bool bigEndian)
{
    Close();
    m_path = path;
    KvLib::FileHandle file;
    file.Open(path, FILE_READ_DATA, OPEN_EXISTING, 0, FILE_SHARE_READ);
    if (file.Failed())
        throw Err(Message(u"Error opening file '", m_path, u"' - CreateFile() failed with the following error: ",
                          SystemErrorMessage(file.ErrorCode())));
    Hold(file);
    m_utf16 = utf16;
    m_codePage = codePage;
    m_bigEndian = bigEndian;
    m_markPending = true;
    m_block.resize(BlockBytes);
    m_filled = 0;
    m_text.clear();
    m_next = 0;
    m_endOfFile = false;
}

void TextFileReader::Close()
{
    if (IsOpen())
        Hold(KvLib::FileHandle());
}

void TextFileReader::Hold(const KvLib::FileHandle& file)
{
    m_file = file;
    m_file.Assign(file);  // assignment keeps the old result; a failed read must not outlive its file
}

bool TextFileReader::ReadMore()
{
    if (!IsOpen())
        throw Err(u"TextFileReader::ReadMore() - no file is open");
    for (;;) {
        // A full block without a line end; raised again on every later call.
        if (m_filled == BlockBytes)
            RaiseLineTooLong(u"65536 bytes");
        const DWORD read = ReadIntoBlock();
        const DWORD start = m_markPending ? TakeByteOrderMark() : 0;
        // UTF-16: an odd last byte waits for the next read.
        const DWORD whole = m_utf16 ? start + ((m_filled - start) & ~1u) : m_filled;
        // With start 2 and 7 bytes filled, whole is 2 + (5 & ~1) = 6, so the search covers bytes 2
        // to 5.
        DWORD end = FindBlockEnd(start, whole);
        if (end == 0) {
            if (read != 0)
                continue;
            end = m_filled;  // the end of the file: the rest is the last line
        }
        Decode(start, end);
        const DWORD rest = m_filled - end;
        // The regions may overlap: with 100 bytes filled and end 40, bytes 40 to 99 move to 0 to
        // 59.
        std::memmove(m_block.begin(), m_block.begin() + end, rest);
        m_filled = rest;
        // Cleared only after a decode: while reads go on without a line end, the mark still stands
        // at the front and must be skipped again.
        m_markPending = false;
        return read != 0;
    }
}

bool TextFileReader::ReadLine(datavect<WCHAR>& line)
{
    while (m_next >= m_text.size()) {
        if (m_endOfFile)
            return false;
        // The last read can still have decoded a line, so only the flag is set and the loop looks
        // at m_text once more.
        if (!ReadMore())
            m_endOfFile = true;
    }
    // Without a line feed, find gives npos and the minimum is the text's end. For "a\nb" the lines
    // are [0, 1) and [2, 3); m_next then becomes 4, which ends the block.
    const size_t lineFeed = std::min(m_text.find(u'\n', m_next), m_text.size());
    const size_t length = lineFeed - m_next;
    if (length > MaxLineChars)
        RaiseLineTooLong(u"32767 characters");
    if (line.assign(m_text.data() + m_next, static_cast<DWORD>(length)) != 0)
        throw std::bad_alloc();
    m_next = lineFeed + 1;
    return true;
}

DWORD TextFileReader::ReadIntoBlock()
{
    DWORD count = BlockBytes - m_filled;
    // count goes in as the free room and comes back as the number of bytes read, 0 at the end of
    // the file.
    m_file.Read(m_block.begin() + m_filled, count);
    if (m_file.Failed())
        throw Err(Message(u"Error reading from file '", m_path, u"' - ReadFile() failed with the following error: ",
                          SystemErrorMessage(m_file.ErrorCode())));
    m_filled += count;
    return count;
}

DWORD TextFileReader::TakeByteOrderMark()
{
    const codec::ByteOrderMark mark = codec::MatchByteOrderMark(m_block.begin(), m_filled);
    if (mark.encoding == codec::MarkedEncoding::None)
        return 0;
    m_utf16 = mark.encoding != codec::MarkedEncoding::Utf8;
    m_bigEndian = mark.encoding == codec::MarkedEncoding::Utf16Big;
    if (!m_utf16)
        m_codePage = CodePageUtf8;
    return static_cast<DWORD>(mark.length);
}

DWORD TextFileReader::FindBlockEnd(DWORD start, DWORD end) const
{
    const BYTE* bytes = m_block.begin();
    if (!m_utf16) {
        for (DWORD i = end; i > start; --i)
            if (bytes[i - 1] == kLineFeed)
                return i;
        return 0;
    }
    // Steps over whole units, so end - start must be even; a byte search would take half of U+0A05
    // for a line feed. Comparing with start + 2 keeps i - 2 from going below start.
    for (DWORD i = end; i >= start + 2; i -= 2)
        if (codec::LoadUtf16(bytes + i - 2, Utf16Order(m_bigEndian)) == kLineFeed)
            return i;
    return 0;
}

void TextFileReader::Decode(DWORD start, DWORD end)
{
    const BYTE* bytes = m_block.begin() + start;
    const DWORD count = end - start;
    // Lines not yet handed out are lost here, so ReadLine asks for a new block only when m_next
    // has passed the old text.
    m_next = 0;
    if (!m_utf16) {
        const UINT codePage = m_codePage != 0 ? m_codePage : GetACP();
        CodePageToWide(cpstring(reinterpret_cast<const char*>(bytes), count, codePage), m_text);
        return;
    }
    m_text.clear();
    codec::DecodeUtf16Bytes(bytes, count, Utf16Order(m_bigEndian), codec::OddUtf16Byte::Replace, m_text);
}

void TextFileReader::RaiseLineTooLong(const char16_t* limit) const
{
    throw Err(Message(u"Error reading from file '", m_path, u"' - encountered line exceeds maximum size (",
                      std::u16string(limit) + u")"));
}
