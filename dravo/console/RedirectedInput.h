// The decoder of redirected standard input: bytes from a file or a pipe become characters.
// The encoding is chosen at the first character from a byte-order mark (UTF-8, UTF-16 LE or BE),
// else the OEM code page for a pipe and the ANSI code page for a file; a mark is skipped once.
// A byte sequence that is not valid in the encoding yields U+FFFD and decoding goes on with the
// next byte that may start a character; a character beyond U+FFFF comes as its two surrogates.
#pragma once

#include "codec/ByteOrderMark.h"

#include <windows.h>

#include <deque>

// Where the decoder takes its bytes from.
class InputByteSource {
public:
    virtual ~InputByteSource() = default;
    // Reads up to `count` bytes into `buffer`; 0 at the end of the input.
    virtual DWORD Read(BYTE* buffer, DWORD count) = 0;
};

class RedirectedInput {
public:
    enum class Encoding { Undecided, Oem, Ansi, Utf8, Utf16Le, Utf16Be };

    static constexpr DWORD ReadBlockSize = 1000;

    // The next character; false at the end of the input, which stays ended. `fromPipe` chooses
    // the code page when the input has no mark.
    bool NextChar(InputByteSource& source, bool fromPipe, WCHAR& character);
    bool AtEnd() const { return m_atEnd; }
    Encoding ChosenEncoding() const { return m_encoding; }

private:
    // Reads one block into the buffer; false when nothing came.
    bool Fill(InputByteSource& source);
    // The next byte, read when the buffer is empty; false at the end of the input.
    bool PeekByte(InputByteSource& source, BYTE& byte);
    bool TakeByte(InputByteSource& source, BYTE& byte);
    void ChooseEncoding(InputByteSource& source, bool fromPipe);
    // Drops a leading mark of the encoding, once.
    void SkipMark(codec::MarkedEncoding encoding, bool& pending);
    WCHAR DecodeUtf16(InputByteSource& source);
    WCHAR DecodeUtf8(InputByteSource& source, BYTE lead);
    WCHAR DecodeCodePage(InputByteSource& source, BYTE lead, UINT codePage);

    std::deque<BYTE> m_bytes;
    Encoding m_encoding = Encoding::Undecided;
    bool m_utf8MarkPending = true;
    bool m_utf16MarkPending = true;
    bool m_atEnd = false;
    WCHAR m_lowSurrogate = 0; // the second unit of the last character, still to be given
};
