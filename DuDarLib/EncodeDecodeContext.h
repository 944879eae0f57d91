// The coding contexts of the settings file's records and the primitive byte forms written and read
// through them. All values are big-endian, with nothing between them:
//
//   byte     1 byte
//   boolean  1 byte: 1 for true, 0 for false; any non-zero byte reads as true
//   word32   4 bytes, most significant first
//   string   word32 length L, then L bytes (no terminator; a DuDarString without its zero)
//
// Every primitive returns the number of bytes written or read, or 0 after appending its text to the
// context's error list; a failed decoder leaves the read position where it was.
#pragma once

#include "DuDarLib/DuDarString.h"
#include "DuDarLib/ErrorInfo.h"
#include "DuDarLib/datavect.h"

#include <windows.h>

class EncodeDecodeContext {
public:
    virtual ~EncodeDecodeContext() = default;

    ErrorInfo m_errorInfo;  // receives every failure text of the primitives (in errors)
};

// Hands out room for bytes; what becomes of committed bytes is the concrete context's business.
class EncodeContext : public EncodeDecodeContext {
public:
    // Room for n bytes, or null when none can be had.
    virtual BYTE* Reserve(DWORD n) = 0;
    // The n bytes written at the pointer Reserve returned last are final.
    virtual void Commit(DWORD n) = 0;
};

// Walks a complete byte buffer, not owned, forward from position 0.
class DecodeContext : public EncodeDecodeContext {
public:
    DecodeContext(const BYTE* data, DWORD size) : m_data(data), m_s(size) {}

    // Called around every compound read (such as a string); nothing in the byte-buffer context.
    virtual void BeginCompound() {}
    virtual void EndCompound() {}

    bool HasMore() const { return m_r < m_s; }
    // The next len bytes, or null when fewer remain; the position does not move.
    const BYTE* Peek(DWORD len) const { return len <= m_s - m_r ? m_data + m_r : nullptr; }
    // Moves forward by len, at most to the end.
    void Skip(DWORD len) { m_r = len <= m_s - m_r ? m_r + len : m_s; }
    // Moves forward over bytes that Peek has shown to be there; returns the new position.
    DWORD Advance(DWORD len);
    // Moves back over bytes read before; returns the new position.
    DWORD Rewind(DWORD len);

    DWORD Position() const { return m_r; }

protected:
    const BYTE* m_data;
    DWORD m_s;      // size of the data
    DWORD m_r = 0;  // read position, 0 <= m_r <= m_s
};

DWORD EncodeByte(EncodeContext& context, BYTE value);
// Only a byte is a byte: a wider number must be range-checked and converted by the caller.
template <class Wider>
DWORD EncodeByte(EncodeContext& context, Wider value) = delete;
DWORD EncodeBoolean(EncodeContext& context, bool flag);
DWORD EncodeWord32(EncodeContext& context, DWORD value);
DWORD EncodeString(EncodeContext& context, const void* data, DWORD length);
DWORD EncodeString(EncodeContext& context, const DuDarString& text);
DWORD EncodeString(EncodeContext& context, const datavect<BYTE>& bytes);
// EncodeString of the text without its terminating zero.
inline DWORD EncodeDuDarString(EncodeContext& context, const DuDarString& text) { return EncodeString(context, text); }

DWORD DecodeByte(DecodeContext& context, BYTE& value);
DWORD DecodeBoolean(DecodeContext& context, bool& flag);
DWORD DecodeWord32(DecodeContext& context, DWORD& value);
// The string's L bytes with a zero terminator behind them.
DWORD DecodeString(DecodeContext& context, DuDarString& text);
// The string's L bytes, the vector sized to exactly L.
DWORD DecodeString(DecodeContext& context, datavect<BYTE>& bytes);
