/*
 * Forwards each field call to the matching stream primitive and returns the coder itself, so a
 * layout can chain its calls; their order is the order of the fields in the file. Writer and
 * reader share their method names, which lets one template drive either.
 */
#include "ssh2/tallowin/codec/RecordFields.h"

#include "foundation/TextConversion.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

using namespace CfgEncDec;

FieldWriter& FieldWriter::Byte(BYTE value)
{
    WriteByte(m_out, value);
    return *this;
}

FieldWriter& FieldWriter::Boolean(bool value)
{
    WriteBoolean(m_out, value);
    return *this;
}

FieldWriter& FieldWriter::Uint32(DWORD value)
{
    WriteUint32(m_out, value);
    return *this;
}

FieldWriter& FieldWriter::Wide(const std::u16string& text)
{
    WriteWideString(m_out, text);
    return *this;
}

FieldWriter& FieldWriter::Bytes(const datavect<BYTE>& bytes)
{
    WriteDataString(m_out, bytes);
    return *this;
}

FieldReader& FieldReader::Byte(BYTE& value)
{
    ReadByte(m_in, value);
    return *this;
}

FieldReader& FieldReader::Boolean(bool& value)
{
    ReadBoolean(m_in, value);
    return *this;
}

FieldReader& FieldReader::Uint32(DWORD& value)
{
    ReadUint32(m_in, value);
    return *this;
}

FieldReader& FieldReader::Wide(std::u16string& text)
{
    ReadWideString(m_in, text);
    return *this;
}

FieldReader& FieldReader::Bytes(datavect<BYTE>& bytes)
{
    ReadDataString(m_in, bytes);
    return *this;
}

void ThrowBlobFailure(const char16_t* prefix, ErrorInfo& errors)
{
    DuDarString formatted = errors.Format("\n");
    utf8string narrow;
    // The collected text goes through utf8string because the conversion takes that type, and the
    // exception needs wide text to join to the prefix.
    narrow.assign(formatted.c_str());
    widestring reasons;
    Utf8ToWide(narrow, reasons);
    throw CEncodeDecodeException(prefix + reasons);
}
