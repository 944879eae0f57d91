// The text-file reader: blocks, byte-order marks, decoding and lines.
#include "foundation/TextFileReader.h"

#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr BYTE kLineFeed = 0x0A;
constexpr WCHAR kReplacement = 0xFFFD;

struct ByteOrderMark {
    BYTE bytes[3];
    DWORD length;
    bool utf16;
    bool bigEndian;
};

// Tried in this order, so the longer UTF-8 mark is found before the UTF-16 ones.
constexpr ByteOrderMark kMarks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, false, false},
    {{0xFF, 0xFE}, 2, true, false},
    {{0xFE, 0xFF}, 2, true, true},
};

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
        DWORD end = FindBlockEnd(start, whole);
        if (end == 0) {
            if (read != 0)
                continue;
            end = m_filled;  // the end of the file: the rest is the last line
        }
        Decode(start, end);
        const DWORD rest = m_filled - end;
        std::memmove(m_block.begin(), m_block.begin() + end, rest);
        m_filled = rest;
        m_markPending = false;
        return read != 0;
    }
}

bool TextFileReader::ReadLine(datavect<WCHAR>& line)
{
    while (m_next >= m_text.size()) {
        if (m_endOfFile)
            return false;
        if (!ReadMore())
            m_endOfFile = true;
    }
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
    m_file.Read(m_block.begin() + m_filled, count);
    if (m_file.Failed())
        throw Err(Message(u"Error reading from file '", m_path, u"' - ReadFile() failed with the following error: ",
                          SystemErrorMessage(m_file.ErrorCode())));
    m_filled += count;
    return count;
}

DWORD TextFileReader::TakeByteOrderMark()
{
    for (const ByteOrderMark& mark : kMarks) {
        if (m_filled < mark.length || std::memcmp(m_block.begin(), mark.bytes, mark.length) != 0)
            continue;
        m_utf16 = mark.utf16;
        m_bigEndian = mark.bigEndian;
        if (!mark.utf16)
            m_codePage = CodePageUtf8;
        return mark.length;
    }
    return 0;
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
    const DWORD low = m_bigEndian ? 1 : 0;
    for (DWORD i = end; i >= start + 2; i -= 2)
        if (bytes[i - 2 + low] == kLineFeed && bytes[i - 1 - low] == 0)
            return i;
    return 0;
}

void TextFileReader::Decode(DWORD start, DWORD end)
{
    const BYTE* bytes = m_block.begin() + start;
    const DWORD count = end - start;
    m_next = 0;
    if (!m_utf16) {
        const UINT codePage = m_codePage != 0 ? m_codePage : GetACP();
        CodePageToWide(cpstring(reinterpret_cast<const char*>(bytes), count, codePage), m_text);
        return;
    }
    const DWORD high = m_bigEndian ? 0 : 1;
    m_text.resize(count / 2);
    for (DWORD i = 0; i < count / 2; ++i)
        m_text[i] = static_cast<WCHAR>(bytes[2 * i + high] << 8 | bytes[2 * i + 1 - high]);
    if (count % 2 != 0)
        m_text.push_back(kReplacement);
}

void TextFileReader::RaiseLineTooLong(const char16_t* limit) const
{
    throw Err(Message(u"Error reading from file '", m_path, u"' - encountered line exceeds maximum size (",
                      std::u16string(limit) + u")"));
}
