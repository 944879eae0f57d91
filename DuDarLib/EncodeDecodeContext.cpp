/*
 * Writes and reads the primitive forms over a context that supplies room or input bytes. An
 * encoder calls Reserve, fills the room and then calls Commit; a decoder calls Peek, copies the
 * value out and then calls Advance, so a failed Peek moves nothing. Strings are built on the
 * word32 functions, and both decode targets share one template that differs only in how the target
 * is sized. Failures go through Fail, which adds a text to the context and yields the 0 that
 * callers test for.
 */
#include "DuDarLib/EncodeDecodeContext.h"

#include "codec/BigEndian.h"

#include <cstring>

namespace {

DWORD Fail(EncodeDecodeContext& context, const char* text)
{
    context.m_errorInfo.AddError(text);
    return 0;
}

// Sizes a DuDarString to hold length bytes and its terminator; false when that cannot be had.
bool SizeTarget(DuDarString& text, DWORD length)
{
    // The first test stops length + 1 from wrapping to 0. resize(0) clears an earlier failure,
    // which the second resize would assert on. That one fills with zeros, so for length 3 s_
    // becomes 4 and the byte behind the copied text is already the terminator.
    return length != 0xFFFFFFFF && text.resize(0) == 0 && text.resize(length + 1, '\0') == 0;
}

bool SizeTarget(datavect<BYTE>& bytes, DWORD length) { return bytes.resize(length) == 0; }

// Peek runs before SizeTarget, so a length beyond the remaining input fails without an allocation
// and leaves target unchanged. The input 00 00 00 02 41 42 stores two bytes and returns 6.
template <class Target>
DWORD DecodeStringInto(DecodeContext& context, Target& target)
{
    context.BeginCompound();
    DWORD result = 0;
    DWORD length = 0;
    if (DecodeWord32(context, length) == 0) {
        Fail(context, "DecodeString(): failed at DecodeWord32()");
    } else if (const BYTE* bytes = context.Peek(length); bytes == nullptr) {
        // DecodeWord32 has already moved past the length; stepping back 4 restores the position
        // the caller started from.
        context.Rewind(4);
        Fail(context, "DecodeString(): premature end of input data");
    } else if (!SizeTarget(target, length)) {
        context.Rewind(4);
        Fail(context, "DecodeString(): string allocation failed");
    } else {
        if (length != 0)
            std::memcpy(target.begin(), bytes, length);
        context.Advance(length);
        result = length + 4;
    }
    // Each path arrives here, so every BeginCompound gets its EndCompound.
    context.EndCompound();
    return result;
}

} // namespace

DWORD DecodeContext::Advance(DWORD len)
{
    DUDAR_ASSERT(m_r + len <= m_s);
    return m_r += len;
}

DWORD DecodeContext::Rewind(DWORD len)
{
    DUDAR_ASSERT(len <= m_r);
    return m_r -= len;
}

DWORD EncodeByte(EncodeContext& context, BYTE value)
{
    BYTE* room = context.Reserve(1);
    if (room == nullptr)
        return Fail(context, "EncodeByte(): out of space");
    *room = value;
    context.Commit(1);
    return 1;
}

DWORD EncodeBoolean(EncodeContext& context, bool flag) { return EncodeByte(context, BYTE(flag ? 1 : 0)); }

DWORD EncodeWord32(EncodeContext& context, DWORD value)
{
    BYTE* room = context.Reserve(4);
    if (room == nullptr)
        return Fail(context, "EncodeWord32(): out of space");
    codec::StoreBigEndian32(room, value);
    context.Commit(4);
    return 4;
}

DWORD EncodeString(EncodeContext& context, const void* data, DWORD length)
{
    // The first test keeps length + 4 from wrapping. Asking for the whole size up front means that
    // a lack of room shows before the length word is committed.
    if (length > 0xFFFFFFFF - 4 || context.Reserve(length + 4) == nullptr || EncodeWord32(context, length) == 0)
        return Fail(context, "EncodeString(): out of space");
    // EncodeWord32 has reserved and committed its own 4 bytes, so the body needs a fresh pointer:
    // Commit applies to the room handed out last.
    BYTE* room = context.Reserve(length);
    if (room == nullptr)
        return Fail(context, "EncodeString(): out of space");
    if (length != 0)
        std::memcpy(room, data, length);
    context.Commit(length);
    return length + 4;
}

DWORD EncodeString(EncodeContext& context, const DuDarString& text)
{
    return EncodeString(context, text.c_str(), text.size());
}

DWORD EncodeString(EncodeContext& context, const datavect<BYTE>& bytes)
{
    return EncodeString(context, bytes.begin(), bytes.size());
}

DWORD DecodeByte(DecodeContext& context, BYTE& value)
{
    const BYTE* bytes = context.Peek(1);
    if (bytes == nullptr)
        return Fail(context, "DecodeByte(): premature end of input data");
    value = *bytes;
    context.Advance(1);
    return 1;
}

DWORD DecodeBoolean(DecodeContext& context, bool& flag)
{
    BYTE value = 0;
    // DecodeByte has already added its own text, so this failure leaves two entries, the inner one
    // first.
    if (DecodeByte(context, value) == 0)
        return Fail(context, "DecodeBoolean(): failed at DecodeByte()");
    flag = value != 0;
    return 1;
}

DWORD DecodeWord32(DecodeContext& context, DWORD& value)
{
    const BYTE* bytes = context.Peek(4);
    if (bytes == nullptr)
        return Fail(context, "DecodeWord32(): premature end of input data");
    value = codec::LoadBigEndian32(bytes);
    context.Advance(4);
    return 4;
}

DWORD DecodeString(DecodeContext& context, DuDarString& text) { return DecodeStringInto(context, text); }

DWORD DecodeString(DecodeContext& context, datavect<BYTE>& bytes) { return DecodeStringInto(context, bytes); }
