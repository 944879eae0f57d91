// Decoding redirected input one character at a time from a buffer filled in blocks.
#include "dravo/console/RedirectedInput.h"

#include "foundation/TextConversion.h"

#include "codec/ByteOrderMark.h"
#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <algorithm>
#include <utility>

namespace {

constexpr WCHAR Replacement = codec::kUtf16Replacement;

// The encoding each byte-order mark chooses.
constexpr std::pair<codec::MarkedEncoding, RedirectedInput::Encoding> kMarkedEncodings[] = {
    {codec::MarkedEncoding::Utf8, RedirectedInput::Encoding::Utf8},
    {codec::MarkedEncoding::Utf16Little, RedirectedInput::Encoding::Utf16Le},
    {codec::MarkedEncoding::Utf16Big, RedirectedInput::Encoding::Utf16Be},
};

// The buffer's first bytes, as many as the longest mark has.
struct FrontBytes {
    explicit FrontBytes(const std::deque<BYTE>& bytes)
        : count(std::min(bytes.size(), sizeof first))
    {
        std::copy_n(bytes.begin(), count, first);
    }

    BYTE first[sizeof codec::kUtf8Mark];
    size_t count;
};

codec::ByteOrderMark MarkAtFront(const std::deque<BYTE>& bytes)
{
    const FrontBytes front(bytes);
    return codec::MatchByteOrderMark(front.first, front.count);
}

// The buffer is shorter than a mark and all of it agrees with the mark's start.
bool CouldBeMark(const std::deque<BYTE>& bytes)
{
    const FrontBytes front(bytes);
    return codec::CouldBeByteOrderMarkStart(front.first, front.count);
}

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
    while (CouldBeMark(m_bytes))
        if (!Fill(source))
            break;
    m_encoding = fromPipe ? Encoding::Oem : Encoding::Ansi;
    const codec::MarkedEncoding mark = MarkAtFront(m_bytes).encoding;
    for (const auto& [marked, encoding] : kMarkedEncodings)
        if (mark == marked)
            m_encoding = encoding;
}

void RedirectedInput::SkipMark(codec::MarkedEncoding encoding, bool& pending)
{
    if (!pending)
        return;
    pending = false;
    const codec::ByteOrderMark mark = MarkAtFront(m_bytes);
    if (mark.encoding == encoding)
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(mark.length));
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
        SkipMark(m_encoding == Encoding::Utf16Le ? codec::MarkedEncoding::Utf16Little : codec::MarkedEncoding::Utf16Big,
                 m_utf16MarkPending);
    else if (m_encoding == Encoding::Utf8)
        SkipMark(codec::MarkedEncoding::Utf8, m_utf8MarkPending);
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
    BYTE unit[2] = {};
    TakeByte(source, unit[0]);
    if (!TakeByte(source, unit[1]))
        return Replacement; // an odd byte at the end
    return codec::LoadUtf16(unit, m_encoding == Encoding::Utf16Le ? codec::ByteOrder::Little : codec::ByteOrder::Big);
}

WCHAR RedirectedInput::DecodeUtf8(InputByteSource& source, BYTE lead)
{
    // The lead takes the continuation bytes it announces; the whole frame is one character, or one
    // U+FFFD when it is not well-formed (overlong, a surrogate, beyond U+10FFFF). A byte that breaks
    // the frame is not taken: it starts the next character.
    codec::Utf8Decoder decoder(codec::Utf8Sequences::LeadFramed);
    char32_t codePoint = 0;
    codec::Utf8Decoder::Result result = decoder.AcceptByte(lead, codePoint);
    BYTE next = 0;
    while (result == codec::Utf8Decoder::Result::Incomplete && PeekByte(source, next)) {
        result = decoder.AcceptByte(next, codePoint);
        if (result != codec::Utf8Decoder::Result::Refused)
            m_bytes.pop_front();
    }
    if (result != codec::Utf8Decoder::Result::Complete)
        return Replacement;
    if (codePoint < codec::kFirstSupplementary)
        return static_cast<WCHAR>(codePoint);
    const codec::SurrogatePair pair = codec::SplitSurrogates(codePoint);
    m_lowSurrogate = pair.low;
    return pair.high;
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
