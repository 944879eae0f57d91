// The coding and validity conventions of every settings record that stores itself.
//
// A record encodes its stored fields in a fixed order. The first field that fails leaves its
// primitive's text in the context's errors, adds the trail "called from <Class>::Encode() at
// <member>" (Decode() for the decoder) and stops the record: later fields are neither written nor
// read, and the result is 0. A nested part adds its own trail first, so the error list reads from
// the innermost record outwards. On success the result is the sum of the fields' byte counts.
//
// A wide text is stored as a string of its UTF-16 code units, low byte first: the length field
// counts bytes, so it is always even.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"

#include <windows.h>

#include <string>

class RecordEncoder {
public:
    RecordEncoder(EncodeContext& context, const char* className) : m_context(context), m_className(className) {}

    RecordEncoder& Byte(BYTE value, const char* member);
    RecordEncoder& Boolean(bool value, const char* member);
    RecordEncoder& Word32(DWORD value, const char* member);
    RecordEncoder& String(const DuDarString& text, const char* member);
    RecordEncoder& Bytes(const datavect<BYTE>& bytes, const char* member);
    RecordEncoder& WideString(const std::u16string& text, const char* member);
    // A nested part or list: encode() writes it and returns its byte count, 0 after its own trail.
    template <class Encode>
    RecordEncoder& Part(Encode encode, const char* member)
    {
        return m_failed ? *this : Count(encode(m_context), member);
    }
    // A nested record by its own Encode.
    template <class Record>
    RecordEncoder& Nested(const Record& record, const char* member)
    {
        return Part([&record](EncodeContext& c) { return record.Encode(c); }, member);
    }

    // The bytes written, or 0 once a field failed.
    DWORD Result() const { return m_failed ? 0 : m_written; }
    EncodeContext& Context() const { return m_context; }

private:
    RecordEncoder& Count(DWORD written, const char* member);

    EncodeContext& m_context;
    const char* m_className;
    DWORD m_written = 0;
    bool m_failed = false;
};

class RecordDecoder {
public:
    RecordDecoder(DecodeContext& context, const char* className) : m_context(context), m_className(className) {}

    RecordDecoder& Byte(BYTE& value, const char* member);
    RecordDecoder& Boolean(bool& value, const char* member);
    RecordDecoder& Word32(DWORD& value, const char* member);
    RecordDecoder& String(DuDarString& text, const char* member);
    RecordDecoder& Bytes(datavect<BYTE>& bytes, const char* member);
    // An odd byte count fails with "DecodeWideString(): unexpected end of unicode string".
    RecordDecoder& WideString(std::u16string& text, const char* member);
    template <class Decode>
    RecordDecoder& Part(Decode decode, const char* member)
    {
        return m_failed ? *this : Count(decode(m_context), member);
    }
    // A nested record by its own Decode.
    template <class Record>
    RecordDecoder& Nested(Record& record, const char* member)
    {
        return Part([&record](DecodeContext& c) { return record.Decode(c); }, member);
    }

    // The bytes read, or 0 once a field failed.
    DWORD Result() const { return m_failed ? 0 : m_read; }
    DecodeContext& Context() const { return m_context; }

private:
    RecordDecoder& Count(DWORD read, const char* member);

    DecodeContext& m_context;
    const char* m_className;
    DWORD m_read = 0;
    bool m_failed = false;
};

// Appends "<Class>::IsValid(): <reason>" to the errors; returns false, so a check can end with
// "return ReportInvalid(...)".
bool ReportInvalid(ErrorInfo& errors, const char* className, const char* reason);
