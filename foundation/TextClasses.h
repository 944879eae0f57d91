// The text classes: UTF-16 (widestring), Windows code page (cpstring), UTF-8 (utf8string),
// 7-bit ASCII (ascstring) and UCS-4 (ucs4string, the intermediate form of the conversions).
// No constructor checks validity; IsValid reports it. Conversions are in TextConversion.h.
#pragma once

#include "foundation/encstring.h"

#include "codec/ByteOrderMark.h"

// Code-page numbers reported by the classes: the Windows ones, and our own for UCS-4 and ASCII.
constexpr UINT CodePageUtf16 = 1200;
constexpr UINT CodePageUtf8 = 65001;
constexpr UINT CodePageUcs4 = 65501;
constexpr UINT CodePageAscii = 65502;

class widestring final : public encstring<WCHAR> {
public:
    using encstring::operator=;

    widestring() = default;
    widestring(const widestring&) = default;
    widestring(widestring&&) = default;
    widestring& operator=(const widestring&) = default;
    widestring& operator=(widestring&&) = default;
    // The first count units of text; UpToZero: up to the terminating zero.
    widestring(const WCHAR* text, DWORD count = UpToZero) { AssignUnits(text, count); }
    // The units from position on, at most count; a position beyond the length raises std::out_of_range.
    widestring(const widestring& source, size_type position, size_type count = npos)
    {
        assign(source, position, count);
    }

    // Copy-constructs a widestring at address (nothing when address is null).
    static void Construct(void* address, const widestring& source);

    UINT CodePage() const override { return CodePageUtf16; }
    const WCHAR* Bom() const override { return ByteOrderMark; }
    unsigned BomLength() const override { return 1; }

    static constexpr WCHAR ByteOrderMark[2] = {codec::kByteOrderMark, 0};
};

class ucs4string final : public encstring<char32_t> {
public:
    using encstring::operator=;

    ucs4string() = default;
    ucs4string(const ucs4string&) = default;
    ucs4string(ucs4string&&) = default;
    ucs4string& operator=(const ucs4string&) = default;
    ucs4string& operator=(ucs4string&&) = default;

    UINT CodePage() const override { return CodePageUcs4; }
    const char32_t* Bom() const override { return ByteOrderMark; }
    unsigned BomLength() const override { return 1; }

    static constexpr char32_t ByteOrderMark[2] = {codec::kByteOrderMark, 0};
};

// UTF-8. Valid text is well-formed UTF-8: overlong forms, encoded surrogates and values above
// U+10FFFF are invalid. TrailUnits and IsTrailUnit describe a byte by its bit pattern alone.
class utf8string final : public encstring<char> {
public:
    using encstring::operator=;

    utf8string() = default;
    utf8string(const utf8string&) = default;
    utf8string(utf8string&&) = default;
    utf8string& operator=(const utf8string&) = default;
    utf8string& operator=(utf8string&&) = default;

    bool IsValid() const override;
    UINT CodePage() const override { return CodePageUtf8; }
    // Leading one bits minus one for a byte 0xC0-0xFF, else 0; the index form raises
    // std::out_of_range for an index at or beyond the length (as IsTrailUnit does).
    unsigned TrailUnits(const char* p) const override;
    unsigned TrailUnits(size_type i) const override;
    bool IsTrailUnit(const char* p) const override;
    bool IsTrailUnit(size_type i) const override;
    const char* Bom() const override { return ByteOrderMark; }
    unsigned BomLength() const override { return 3; }
    unsigned CharCount() const override;

    static constexpr char ByteOrderMark[4] = {static_cast<char>(codec::kUtf8Mark[0]), static_cast<char>(codec::kUtf8Mark[1]),
                                              static_cast<char>(codec::kUtf8Mark[2]), 0};
};

class ascstring final : public encstring<char> {
public:
    using encstring::operator=;

    ascstring() = default;
    ascstring(const ascstring&) = default;
    ascstring(ascstring&&) = default;
    ascstring& operator=(const ascstring&) = default;
    ascstring& operator=(ascstring&&) = default;
    // The source's bytes as they are.
    explicit ascstring(const encstring<char>& source) : encstring() { assign(source); }
    // The first count bytes of text; UpToZero: up to the terminating zero.
    ascstring(const char* text, DWORD count = UpToZero) { AssignUnits(text, count); }

    // No byte at or above 0x80.
    bool IsValid() const override;
    UINT CodePage() const override { return CodePageAscii; }
    unsigned CharCount() const override { return IsValid() ? static_cast<unsigned>(size()) : 0; }
};

// Narrow text in a Windows code page, with that code page's lead-byte table.
// A byte that follows a lead byte is its trail whatever its value; the text is invalid only when it
// ends with an unpaired lead byte. A code page unknown to GetCPInfo has no lead bytes.
class cpstring final : public encstring<char> {
public:
    using encstring::operator=;

    explicit cpstring(UINT codePage);
    // The first count bytes of text (UpToZero: up to the terminating zero), in codePage.
    cpstring(const char* text, DWORD count, UINT codePage);
    // The source's bytes from position on, at most count, in codePage; a position beyond the
    // source's length raises std::out_of_range.
    cpstring(const encstring<char>& source, size_type position, size_type count, UINT codePage);
    // Copies code page, lead-byte table and text (the table is not reloaded).
    cpstring(const cpstring&) = default;
    cpstring(cpstring&&) = default;
    cpstring& operator=(const cpstring&) = default;
    cpstring& operator=(cpstring&&) = default;

    // Rebuilds the lead-byte table from the code page (empty when GetCPInfo fails).
    void LoadLeadBytes();
    // True when the byte at p is in the lead-byte table.
    bool IsLeadByte(const char* p) const;
    const std::string& LeadBytes() const { return m_leadBytes; }

    bool IsValid() const override { return empty() || CharCount() != 0; }
    UINT CodePage() const override { return m_codePage; }
    unsigned TrailUnits(const char* p) const override;
    unsigned TrailUnits(size_type i) const override;
    bool IsTrailUnit(const char* p) const override;
    bool IsTrailUnit(size_type i) const override;
    unsigned CharCount() const override;

private:
    UINT m_codePage;
    std::string m_leadBytes;  // every lead byte of m_codePage, in the order GetCPInfo gives the ranges
};
