/*
 * Runs a record's fields through one chain that stops at the first failure. Each typed method
 * wraps its coding primitive in a lambda and gives it to Part, which skips it once m_failed is set
 * and otherwise hands the returned byte count to Count. Count turns a 0 into the failed state and
 * the trail, and sums the rest for Result. Callers can therefore chain fields unchecked and test
 * Result once at the end.
 */
#include "ssh2/tallowin/model/RecordCoding.h"

#include "codec/Utf16.h"

#include <string>
#include <utility>

namespace {

void AddTrail(EncodeDecodeContext& context, const char* className, const char* operation, const char* member)
{
    const std::string trail = std::string("called from ") + className + "::" + operation + "() at " + member;
    context.m_errorInfo.AddError(trail.c_str());
}

} // namespace

// Part comes here only while m_failed is clear, so a record adds one trail at most. A step must
// return at least 1 on success: a nested part that wrote nothing would end the record.
RecordEncoder& RecordEncoder::Count(DWORD written, const char* member)
{
    if (written == 0) {
        m_failed = true;
        AddTrail(m_context, m_className, "Encode", member);
    }
    m_written += written;
    return *this;
}

RecordEncoder& RecordEncoder::Byte(BYTE value, const char* member)
{
    return Part([value](EncodeContext& c) { return EncodeByte(c, value); }, member);
}

RecordEncoder& RecordEncoder::Boolean(bool value, const char* member)
{
    return Part([value](EncodeContext& c) { return EncodeBoolean(c, value); }, member);
}

RecordEncoder& RecordEncoder::Word32(DWORD value, const char* member)
{
    return Part([value](EncodeContext& c) { return EncodeWord32(c, value); }, member);
}

RecordEncoder& RecordEncoder::String(const DuDarString& text, const char* member)
{
    return Part([&text](EncodeContext& c) { return EncodeDuDarString(c, text); }, member);
}

RecordEncoder& RecordEncoder::Bytes(const datavect<BYTE>& bytes, const char* member)
{
    return Part([&bytes](EncodeContext& c) { return EncodeString(c, bytes); }, member);
}

RecordEncoder& RecordEncoder::WideString(const std::u16string& text, const char* member)
{
    return Part(
        [&text](EncodeContext& c) {
            std::string bytes;
            // Two bytes per code unit: the text "ab" becomes 61 00 62 00, stored with length 4.
            bytes.reserve(text.size() * 2);
            codec::EncodeUtf16Bytes(text, codec::ByteOrder::Little, bytes);
            return EncodeString(c, bytes.data(), static_cast<DWORD>(bytes.size()));
        },
        member);
}

// Fields decoded before a failure keep their new values and later ones their old, so a record that
// returns 0 may be partly filled.
RecordDecoder& RecordDecoder::Count(DWORD read, const char* member)
{
    if (read == 0) {
        m_failed = true;
        AddTrail(m_context, m_className, "Decode", member);
    }
    m_read += read;
    return *this;
}

RecordDecoder& RecordDecoder::Byte(BYTE& value, const char* member)
{
    return Part([&value](DecodeContext& c) { return DecodeByte(c, value); }, member);
}

RecordDecoder& RecordDecoder::Boolean(bool& value, const char* member)
{
    return Part([&value](DecodeContext& c) { return DecodeBoolean(c, value); }, member);
}

RecordDecoder& RecordDecoder::Word32(DWORD& value, const char* member)
{
    return Part([&value](DecodeContext& c) { return DecodeWord32(c, value); }, member);
}

RecordDecoder& RecordDecoder::String(DuDarString& text, const char* member)
{
    return Part([&text](DecodeContext& c) { return DecodeString(c, text); }, member);
}

RecordDecoder& RecordDecoder::Bytes(datavect<BYTE>& bytes, const char* member)
{
    return Part([&bytes](DecodeContext& c) { return DecodeString(c, bytes); }, member);
}

RecordDecoder& RecordDecoder::WideString(std::u16string& text, const char* member)
{
    return Part(
        [&text](DecodeContext& c) -> DWORD {
            datavect<BYTE> bytes;
            const DWORD read = DecodeString(c, bytes);
            if (read == 0)
                return 0;
            std::u16string units;
            if (!codec::DecodeUtf16Bytes(bytes.begin(), bytes.size(), codec::ByteOrder::Little,
                                         codec::OddUtf16Byte::Refuse, units)) {
                // Gives back the count DecodeString consumed, as the odd length shows only after
                // the read; the 0 returned below makes Count fail the record.
                c.Rewind(read);
                c.m_errorInfo.AddError("DecodeWideString(): unexpected end of unicode string");
                return 0;
            }
            // Assigned only after the whole text decoded, so a failure leaves the caller's text as
            // it was. The result counts stored bytes, not code units.
            text = std::move(units);
            return read;
        },
        member);
}

bool ReportInvalid(ErrorInfo& errors, const char* className, const char* reason)
{
    const std::string text = std::string(className) + "::IsValid(): " + reason;
    errors.AddError(text.c_str());
    return false;
}
