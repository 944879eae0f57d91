// The fields of the group, account, logon-command and share records, written once as a layout
// over a coder: FieldWriter when saving (every field, the current version) and FieldReader when
// loading (a field is read only when the file's version has it). A layout asks Has(version) for
// each gated part; the conversions of older layouts run only when Coder::Reading.
#pragma once

#include "DuDarLib/ErrorInfo.h"
#include "DuDarLib/datavect.h"
#include "ssh2/tallowin/codec/VersionGates.h"

#include <cryptopp/cryptlib.h>

#include <windows.h>

#include <string>

class FieldWriter {
public:
    static constexpr bool Reading = false;

    explicit FieldWriter(CryptoPP::BufferedTransformation& out) : m_out(out) {}

    // The writer writes every part of the current layout.
    bool Has(const char*) const { return true; }

    FieldWriter& Byte(BYTE value);
    FieldWriter& Boolean(bool value);
    FieldWriter& Uint32(DWORD value);
    FieldWriter& Wide(const std::u16string& text);
    FieldWriter& Bytes(const datavect<BYTE>& bytes);

    CryptoPP::BufferedTransformation& Stream() { return m_out; }

private:
    CryptoPP::BufferedTransformation& m_out;
};

class FieldReader {
public:
    static constexpr bool Reading = true;

    // version: the file's version text, after the header's "Pellmar ".
    FieldReader(CryptoPP::BufferedTransformation& in, const std::string& version) : m_in(in), m_version(version) {}

    // True when the file's version is since or newer (the settings version order).
    bool Has(const char* since) const { return m_version.AtLeast(since); }

    FieldReader& Byte(BYTE& value);
    FieldReader& Boolean(bool& value);
    FieldReader& Uint32(DWORD& value);
    FieldReader& Wide(std::u16string& text);
    // Replaces the bytes by the stored ones, whatever they hold.
    FieldReader& Bytes(datavect<BYTE>& bytes);

    CryptoPP::BufferedTransformation& Stream() { return m_in; }

private:
    CryptoPP::BufferedTransformation& m_in;
    const SettingsVersion m_version;
};

// Throws CfgEncDec::CEncodeDecodeException with prefix and the collector's texts (separator "\n",
// converted from UTF-8): the failure of a record blob.
[[noreturn]] void ThrowBlobFailure(const char16_t* prefix, ErrorInfo& errors);
