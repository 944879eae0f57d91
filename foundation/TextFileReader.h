// TextFileReader: reads a text file line by line as UTF-16. A byte-order mark at the start selects
// UTF-8 or UTF-16 in either byte order; otherwise the encoding given to Open applies. The file is
// read in blocks of 64 KB that end after their last line feed; each block is decoded at once and
// its lines handed out one by one. Lines end at line feeds only (a carriage return before one
// stays in the line) and hold at most 32,767 characters; the last line needs no line end.
// Nothing is dropped silently: bytes that do not form a character (such as a character cut off by
// the end of the file) become U+FFFD, and a line over either limit raises Err.
// One thread uses a reader at a time.
#pragma once

#include "DuDarLib/datavect.h"
#include "foundation/Exceptions.h"
#include "foundation/KvLibFile.h"

class TextFileReader {
public:
    class Err : public WException {
    public:
        explicit Err(const widestring& message) : WException(message) {}
    };

    static constexpr DWORD BlockBytes = 65536;
    static constexpr DWORD MaxLineChars = 32767;

    TextFileReader() = default;

    // Closes an open file, then opens path for reading (others may read too). codePage 0 is the
    // ANSI code page. Raises Err when the file cannot be opened, and Kernel32Dll::Err.
    void Open(const widestring& path, bool utf16 = false, UINT codePage = 0, bool bigEndian = false);
    // Reads and decodes the next block; false once a read reached the end of the file. Raises Err.
    bool ReadMore();
    // The next line, without its line feed; false when the file has no more. Raises Err.
    bool ReadLine(datavect<WCHAR>& line);
    void Close();

private:
    bool IsOpen() const { return m_file.Get() != INVALID_HANDLE_VALUE; }
    // Holds file (or, for a closed file, no handle) with its clean result state.
    void Hold(const KvLib::FileHandle& file);
    // Reads behind the filled bytes; the number of bytes read.
    DWORD ReadIntoBlock();
    // Applies a byte-order mark at the start of the block; the offset of the text behind it.
    DWORD TakeByteOrderMark();
    // The offset just behind the last line feed in [start, end), or 0 when there is none.
    DWORD FindBlockEnd(DWORD start, DWORD end) const;
    // Replaces the text stream with the decoded bytes [start, end) of the block.
    void Decode(DWORD start, DWORD end);
    [[noreturn]] void RaiseLineTooLong(const char16_t* limit) const;

    widestring m_path;            // kept for messages
    KvLib::FileHandle m_file;     // no handle while closed
    bool m_utf16 = false;         // how bytes are decoded: set by Open, replaced by a mark
    UINT m_codePage = 0;          //   (0: the ANSI code page)
    bool m_bigEndian = false;
    bool m_markPending = false;   // from Open until the first block is decoded
    datavect<BYTE> m_block;       // BlockBytes long while a file is open
    DWORD m_filled = 0;           // bytes of m_block not yet decoded
    widestring m_text;            // decoded lines of the current block
    size_t m_next = 0;            // the first character of m_text not yet handed out
    bool m_endOfFile = false;     // a read reached the end and its last block is decoded
};
