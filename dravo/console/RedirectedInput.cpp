// Decoding redirected input one character at a time from a buffer filled in blocks.
#include "dravo/console/RedirectedInput.h"

#include "foundation/TextConversion.h"

#include "codec/Utf8.h"

namespace {

constexpr WCHAR Replacement = 0xFFFD;
constexpr BYTE Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr BYTE Utf16LeMark[] = {0xFF, 0xFE};
constexpr BYTE Utf16BeMark[] = {0xFE, 0xFF};

bool StartsWith(const std::deque<BYTE>& bytes, const BYTE* mark, size_t length)
{
    if (bytes.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != mark[i])
            return false;
    return true;
}

// The buffer is shorter than the mark and all of it agrees with the mark's start.
bool IsPartOf(const std::deque<BYTE>& bytes, const BYTE* mark, size_t length)
{
    return bytes.size() < length && StartsWith(bytes, mark, bytes.size());
}

bool IsContinuation(BYTE byte) { return (byte & 0xC0) == 0x80; }

} // namespace

bool RedirectedInput::Fill(InputByteSource& source)
{
    BYTE block[ReadBlockSize];
    const DWORD count = source.Read(block, ReadBlockSize);
    m_bytes.insert(m_bytes.end(), block, block + count);
    return count != 0;
}

bool RedirectedInput::PeekByte(InputByteSource& source, BYTE& byte)
{
    if (m_bytes.empty() && !Fill(source))
        return false;
    byte = m_bytes.front();
    return true;
}

bool RedirectedInput::TakeByte(InputByteSource& source, BYTE& byte)
{
    if (!PeekByte(source, byte))
        return false;
    m_bytes.pop_front();
    return true;
}

void RedirectedInput::ChooseEncoding(InputByteSource& source, bool fromPipe)
{
    // A mark split across reads is completed first; other bytes decide at once, so that a short
    // answer on a pipe is not held back.
    while (IsPartOf(m_bytes, Utf8Mark, 3) || IsPartOf(m_bytes, Utf16LeMark, 2) || IsPartOf(m_bytes, Utf16BeMark, 2))
        if (!Fill(source))
            break;
    if (StartsWith(m_bytes, Utf8Mark, 3))
        m_encoding = Encoding::Utf8;
    else if (StartsWith(m_bytes, Utf16LeMark, 2))
        m_encoding = Encoding::Utf16Le;
    else if (StartsWith(m_bytes, Utf16BeMark, 2))
        m_encoding = Encoding::Utf16Be;
    else
        m_encoding = fromPipe ? Encoding::Oem : Encoding::Ansi;
}

void RedirectedInput::SkipMark(const BYTE* mark, size_t length, bool& pending)
{
    if (!pending)
        return;
    pending = false;
    if (StartsWith(m_bytes, mark, length))
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

bool RedirectedInput::NextChar(InputByteSource& source, bool fromPipe, WCHAR& character)
{
    if (m_lowSurrogate != 0) {
        character = m_lowSurrogate;
        m_lowSurrogate = 0;
        return true;
    }
    if (m_atEnd)
        return false;
    BYTE first = 0;
    if (!PeekByte(source, first)) {
        m_atEnd = true;
        return false;
    }
    if (m_encoding == Encoding::Undecided)
        ChooseEncoding(source, fromPipe);
    const bool utf16 = m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be;
    if (utf16)
        SkipMark(m_encoding == Encoding::Utf16Le ? Utf16LeMark : Utf16BeMark, 2, m_utf16MarkPending);
    else if (m_encoding == Encoding::Utf8)
        SkipMark(Utf8Mark, 3, m_utf8MarkPending);
    if (!TakeByte(source, first)) { // the input held only a mark
        m_atEnd = true;
        return false;
    }
    if (utf16) {
        m_bytes.push_front(first);
        character = DecodeUtf16(source);
    } else if (m_encoding == Encoding::Utf8)
        character = DecodeUtf8(source, first);
    else {
        const UINT codePage = m_encoding == Encoding::Oem ? GetOEMCP() : GetACP();
        character = codePage == CP_UTF8 ? DecodeUtf8(source, first) : DecodeCodePage(source, first, codePage);
    }
    return true;
}

WCHAR RedirectedInput::DecodeUtf16(InputByteSource& source)
{
    BYTE first = 0, second = 0;
    TakeByte(source, first);
    if (!TakeByte(source, second))
        return Replacement; // an odd byte at the end
    return m_encoding == Encoding::Utf16Le ? static_cast<WCHAR>(first | second << 8)
                                           : static_cast<WCHAR>(first << 8 | second);
}

WCHAR RedirectedInput::DecodeUtf8(InputByteSource& source, BYTE lead)
{
    utf8string sequence;
    sequence.push_back(static_cast<char>(lead));
    if (IsContinuation(lead))
        return Replacement;
    for (unsigned trail = sequence.TrailUnits(size_t(0)); trail > 0; --trail) {
        BYTE next = 0;
        if (!PeekByte(source, next) || !IsContinuation(next))
            return Replacement; // the byte that broke the sequence starts the next character
        m_bytes.pop_front();
        sequence.push_back(static_cast<char>(next));
    }
    // The sequence the lead announced is one character, or one U+FFFD when it is not well-formed
    // (overlong, a surrogate, beyond U+10FFFF).
    const codec::Utf8Char decoded =
        codec::DecodeUtf8Char(reinterpret_cast<const unsigned char*>(sequence.data()), sequence.size());
    if (decoded.status != codec::Utf8Status::Complete || decoded.length != sequence.size())
        return Replacement;
    if (decoded.codePoint < 0x10000)
        return static_cast<WCHAR>(decoded.codePoint);
    const char32_t offset = decoded.codePoint - 0x10000;
    m_lowSurrogate = static_cast<WCHAR>(0xDC00 + (offset & 0x3FF));
    return static_cast<WCHAR>(0xD800 + (offset >> 10));
}

WCHAR RedirectedInput::DecodeCodePage(InputByteSource& source, BYTE lead, UINT codePage)
{
    cpstring sequence(codePage);
    sequence.push_back(static_cast<char>(lead));
    if (sequence.TrailUnits(size_t(0)) != 0) {
        BYTE trail = 0;
        if (!TakeByte(source, trail))
            return Replacement;
        sequence.push_back(static_cast<char>(trail));
    }
    widestring units;
    CodePageToWide(sequence, units);
    return units.empty() ? Replacement : units[0];
}
