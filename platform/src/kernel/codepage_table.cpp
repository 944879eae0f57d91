// The single- and double-byte Windows code pages. Each page's tables are built once, on first use, from the
// C library's iconv converters: every byte (and every lead/trail pair) is decoded on its own, and the
// encoder keeps the mappings that convert back, iconv's choice among duplicates, and iconv's one-way
// mappings of double-byte pages as best-fit characters. Undefined bytes 0x80-0x9F of single-byte pages map to
// the C1 controls of the same value, as the Windows tables do.
#include "kernel/codepage_registry.h"

#include "codec/BigEndian.h"
#include "codec/Utf16.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Serves the single- and double-byte pages from lookup tables. A number is matched against the
// constant rows, and the row's slot then builds one TablePage under its once flag. Load derives
// the lead-byte flags, the decoder and the encoder in that order, because each step reads the
// results of the one before. Afterwards Decode and Encode only index arrays that no longer change,
// so they take no lock. A page whose converters do not open leaves its slot empty, and later calls
// get null without another attempt.
struct TablePageRow {
    UINT number;
    const char* iconvName;
    const char* name;
    BYTE leadBytes[MAX_LEADBYTES]; // ranges (first, last); all zero for single-byte pages
    // What Decode returns in place of a byte or pair that the page does not map.
    WCHAR unicodeDefaultChar;
};

// A row's position is also its index into the page slots. Numbers must be unique, since FindRow
// stops at the first match.
constexpr TablePageRow kTablePages[] = {
    {437, "IBM437", "OEM - United States", {}, '?'},
    {850, "IBM850", "OEM - Multilingual Latin I", {}, '?'},
    {852, "IBM852", "OEM - Latin II", {}, '?'},
    {855, "IBM855", "OEM - Cyrillic", {}, '?'},
    {857, "IBM857", "OEM - Turkish", {}, '?'},
    {860, "IBM860", "OEM - Portuguese", {}, '?'},
    {861, "IBM861", "OEM - Icelandic", {}, '?'},
    {862, "IBM862", "OEM - Hebrew", {}, '?'},
    {863, "IBM863", "OEM - Canadian French", {}, '?'},
    {865, "IBM865", "OEM - Nordic", {}, '?'},
    {866, "IBM866", "OEM - Russian", {}, '?'},
    {869, "IBM869", "OEM - Modern Greek", {}, '?'},
    {874, "CP874", "ANSI/OEM - Thai", {}, '?'},
    {932, "CP932", "ANSI/OEM - Japanese Shift-JIS", {0x81, 0x9F, 0xE0, 0xFC}, 0x30FB},
    {936, "CP936", "ANSI/OEM - Simplified Chinese GBK", {0x81, 0xFE}, 0x30FB},
    {949, "CP949", "ANSI/OEM - Korean", {0x81, 0xFE}, 0x30FB},
    {950, "CP950", "ANSI/OEM - Traditional Chinese Big5", {0x81, 0xFE}, 0x30FB},
    {1250, "CP1250", "ANSI - Central Europe", {}, '?'},
    {1251, "CP1251", "ANSI - Cyrillic", {}, '?'},
    {1252, "CP1252", "ANSI - Latin I", {}, '?'},
    {1253, "CP1253", "ANSI - Greek", {}, '?'},
    {1254, "CP1254", "ANSI - Turkish", {}, '?'},
    {1255, "CP1255", "ANSI - Hebrew", {}, '?'},
    {1256, "CP1256", "ANSI - Arabic", {}, '?'},
    {1257, "CP1257", "ANSI - Baltic", {}, '?'},
    {1258, "CP1258", "ANSI/OEM - Viet Nam", {}, '?'},
    {10000, "MACINTOSH", "MAC - Roman", {}, '?'},
    {20866, "KOI8-R", "Russian - KOI8", {}, '?'},
    {21866, "KOI8-U", "Ukrainian - KOI8-U", {}, '?'},
    {28591, "ISO-8859-1", "ISO 8859-1 Latin I", {}, '?'},
    {28592, "ISO-8859-2", "ISO 8859-2 Central Europe", {}, '?'},
    {28593, "ISO-8859-3", "ISO 8859-3 Latin 3", {}, '?'},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic", {}, '?'},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic", {}, '?'},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic", {}, '?'},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek", {}, '?'},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew: Visual Ordering", {}, '?'},
    {28599, "ISO-8859-9", "ISO 8859-9 Latin 5", {}, '?'},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9", {}, '?'},
};
constexpr std::size_t kTablePageCount = sizeof(kTablePages) / sizeof(kTablePages[0]);

// Returns a pointer into kTablePages itself, never to a copy, because FindTableCodePage computes
// the slot index from it.
const TablePageRow* FindRow(UINT number)
{
    for (const auto& row : kTablePages)
        if (row.number == number)
            return &row;
    return nullptr;
}

// Owns one iconv descriptor. Copying is deleted because two owners would close the same descriptor
// twice.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvConverter()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // iconv_open reports failure as -1 rather than null, so a null test would miss it.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in from the initial state; the output length, or 0 when iconv refuses any of it.
    std::size_t Convert(const void* in, std::size_t inBytes, void* out, std::size_t outBytes)
    {
        // Puts the descriptor back into its initial state. Load reuses one converter for many
        // inputs, and a refused one must not affect the next.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(static_cast<const char*>(in));
        char* dst = static_cast<char*>(out);
        std::size_t srcLeft = inBytes, dstLeft = outBytes;
        constexpr auto kFailed = static_cast<std::size_t>(-1);
        // On success iconv returns the number of irreversible conversions, so only -1 counts as
        // failure; a positive count is how one-way mappings get through to AddIconvChoices. Too
        // little room in out also gives -1.
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == kFailed || srcLeft != 0)
            return 0;
        // Without this call a held-back character would be missing from the length, and a mapped
        // byte would look unmapped.
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == kFailed) // flush a held-back character
            return 0;
        return outBytes - dstLeft;
    }

private:
    iconv_t m_cd;
};

class TablePage final : public CodePage {
public:
    // The size starts at 1 and becomes 2 when the row has a lead-byte range; IsDoubleByte relies
    // on this.
    explicit TablePage(const TablePageRow& row)
        : m_row(row), m_info{1, {'?', 0}, {}, row.unicodeDefaultChar, row.name}
    {
        std::copy(std::begin(row.leadBytes), std::end(row.leadBytes), m_info.leadBytes);
        m_info.maxCharSize = m_info.leadBytes[0] != 0 ? 2 : 1;
    }

    // Builds the tables; false when the C library lacks the page.
    bool Load();

    UINT Number() const override { return m_row.number; }
    const CodePageInfo& Info() const override { return m_info; }
    bool IsUnicode() const override { return false; }

    DecodedChar Decode(const BYTE* bytes, std::size_t count) const override
    {
        const BYTE first = bytes[0];
        // Single-byte pages have no lead flags set, so they always return from this branch and
        // never index the empty m_double.
        if (!m_lead[first]) {
            const char16_t unit = m_single[first];
            if (unit == kUnmapped)
                return {1, m_info.unicodeDefaultChar, false, false};
            return {1, unit, true, false};
        }
        // A lead byte at the end of the input is reported as incomplete, not replaced, so that a
        // caller can tell it from a bad pair.
        if (count < 2)
            return {1, kNoCodePoint, false, true};
        // The index is the pair read as a big-endian number: 0x81 0x40 gives 0x8140, and the
        // largest pair gives 0xFFFF, the last entry.
        const char16_t unit = m_double[first * 256u + bytes[1]];
        if (unit != kUnmapped)
            return {2, unit, true, false};
        // An unmapped 0x81 0x0A consumes only the lead byte, so the line feed is decoded as a
        // character of its own next time. With a second byte of 0x40 or more, both are consumed.
        const std::size_t length = bytes[1] < kLowestTrail ? 1 : 2; // a control byte is no trail byte
        return {length, m_info.unicodeDefaultChar, false, false};
    }

    std::size_t Encode(char32_t codePoint, bool bestFit, BYTE* out) const override
    {
        // The table covers the BMP only; supplementary characters have no code in these pages.
        if (codePoint >= m_encode.size())
            return 0;
        const std::uint32_t entry = m_encode[codePoint];
        // The mapped flag tells a real code 0, the encoding of U+0000, from an empty entry.
        if (!(entry & kMapped) || ((entry & kBestFit) && !bestFit))
            return 0;
        if (entry & kDoubleByte) {
            // The cast drops the flag bits: entry 0x38140 is stored as the bytes 0x81 0x40.
            codec::StoreBigEndian16(out, static_cast<std::uint16_t>(entry));
            return 2;
        }
        out[0] = static_cast<BYTE>(entry);
        return 1;
    }

private:
    static constexpr char16_t kUnmapped = 0xFFFF; // a noncharacter that no page maps
    static constexpr BYTE kLowestTrail = 0x40;
    // Encoder entries: the byte (or the lead and trail bytes as a big-endian number) in the low 16 bits,
    // and these flags.
    static constexpr std::uint32_t kMapped = 1u << 16;
    static constexpr std::uint32_t kDoubleByte = 1u << 17;
    // Marks a code that decodes to a different character, which Encode hands out only when the
    // caller allows best fit.
    static constexpr std::uint32_t kBestFit = 1u << 18;

    bool IsDoubleByte() const { return m_info.maxCharSize == 2; }
    char16_t DecodeCode(std::uint32_t code, bool doubleByte) const
    {
        return doubleByte ? m_double[code & 0xFFFF] : m_single[code & 0xFF];
    }
    void BuildDecoder(IconvConverter& toWide);
    void AddRoundTrips();
    void AddIconvChoices(IconvConverter& fromWide);

    const TablePageRow& m_row;
    CodePageInfo m_info;
    std::array<bool, 256> m_lead{};
    std::array<char16_t, 256> m_single{};
    std::vector<char16_t> m_double;   // lead * 256 + trail; double-byte pages only
    std::vector<std::uint32_t> m_encode; // one entry per BMP code point
};

// The converters speak UTF-16LE.
char16_t DecodeWithIconv(IconvConverter& toWide, const BYTE* bytes, std::size_t count)
{
    unsigned char units[8];
    // Anything but exactly one UTF-16 unit counts as unmapped, because each decoder entry holds a
    // single unit.
    if (toWide.Convert(bytes, count, units, sizeof(units)) != sizeof(char16_t))
        return 0xFFFF;
    const char16_t unit = codec::LoadUtf16(units, codec::ByteOrder::Little);
    return codec::IsSurrogate(unit) ? 0xFFFF : unit;
}

bool TablePage::Load()
{
    IconvConverter toWide("UTF-16LE", m_row.iconvName);
    IconvConverter fromWide(m_row.iconvName, "UTF-16LE");
    if (!toWide.IsOpen() || !fromWide.IsOpen())
        return false;
    // A zero first byte ends the ranges. For page 932, 0x81-0x9F and 0xE0-0xFC mark 31 + 29 = 60
    // lead bytes.
    for (std::size_t i = 0; i + 1 < MAX_LEADBYTES && m_info.leadBytes[i] != 0; i += 2)
        for (unsigned byte = m_info.leadBytes[i]; byte <= m_info.leadBytes[i + 1]; ++byte)
            m_lead[byte] = true;
    BuildDecoder(toWide);
    // Zero means no code; the encoder steps test for it to see whether a character is still free.
    m_encode.assign(codec::kFirstSupplementary, 0);
    // Round trips go in first, so that AddIconvChoices can correct duplicates and put one-way
    // mappings only where nothing stands yet.
    AddRoundTrips();
    if (IsDoubleByte())
        AddIconvChoices(fromWide);
    return true;
}

void TablePage::BuildDecoder(IconvConverter& toWide)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        const BYTE value = static_cast<BYTE>(byte);
        m_single[byte] = m_lead[byte] ? kUnmapped : DecodeWithIconv(toWide, &value, 1);
        // In a single-byte page an undefined 0x81 becomes U+0081. Double-byte pages keep such
        // bytes unmapped.
        if (m_single[byte] == kUnmapped && !m_lead[byte] && !IsDoubleByte() && byte >= 0x80 && byte <= 0x9F)
            m_single[byte] = static_cast<char16_t>(byte);
    }
    if (!IsDoubleByte())
        return;
    // For single-byte pages this vector stays empty, which makes the second loop of AddRoundTrips
    // do nothing.
    m_double.assign(0x10000, kUnmapped);
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!m_lead[lead])
            continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const BYTE pair[2] = {static_cast<BYTE>(lead), static_cast<BYTE>(trail)};
            m_double[lead * 256 + trail] = DecodeWithIconv(toWide, pair, 2);
        }
    }
}

// Inverts the decoder. Codes are visited in ascending order and the first one wins, so among
// duplicates the lowest code is kept, and a single byte goes before any pair.
void TablePage::AddRoundTrips()
{
    for (unsigned byte = 0; byte < 256; ++byte)
        if (m_single[byte] != kUnmapped && !m_encode[m_single[byte]])
            m_encode[m_single[byte]] = kMapped | byte;
    for (std::uint32_t code = 0; code < m_double.size(); ++code)
        if (m_double[code] != kUnmapped && !m_encode[m_double[code]])
            m_encode[m_double[code]] = kMapped | kDoubleByte | code;
}

void TablePage::AddIconvChoices(IconvConverter& fromWide)
{
    // U+0000 is left out and keeps the entry that AddRoundTrips gave it.
    for (std::uint32_t codePoint = 1; codePoint < codec::kFirstSupplementary; ++codePoint) {
        if (codec::IsSurrogate(codePoint))
            continue;
        const char16_t unit = static_cast<char16_t>(codePoint);
        unsigned char unitBytes[2];
        codec::StoreUtf16(unitBytes, unit, codec::ByteOrder::Little);
        BYTE bytes[8];
        const std::size_t length = fromWide.Convert(unitBytes, sizeof(unitBytes), bytes, sizeof(bytes));
        // Two output bytes count as one character only if the first is a lead byte; otherwise they
        // are two separate characters, and the code point is skipped. So is one that iconv
        // refused, with length 0.
        const bool doubleByte = length == 2 && m_lead[bytes[0]];
        if (!doubleByte && !(length == 1 && !m_lead[bytes[0]]))
            continue;
        const std::uint32_t code = doubleByte ? codec::LoadBigEndian16(bytes) : bytes[0];
        const std::uint32_t entry = kMapped | (doubleByte ? kDoubleByte : 0) | code;
        // A choice that decodes back to the same character replaces the lowest-code entry. One
        // that does not is added as best fit only where there is no entry, so it never displaces a
        // round trip.
        if (DecodeCode(code, doubleByte) == unit)
            m_encode[codePoint] = entry;
        else if (!m_encode[codePoint])
            m_encode[codePoint] = entry | kBestFit;
    }
}

// A once_flag can be neither copied nor moved, so the slots live in an array of fixed size.
struct PageSlot {
    std::once_flag once;
    std::unique_ptr<TablePage> page;
};

} // namespace

bool HasTableCodePage(UINT codePage) { return FindRow(codePage) != nullptr; }

const CodePage* FindTableCodePage(UINT codePage)
{
    const TablePageRow* row = FindRow(codePage);
    if (!row)
        return nullptr;
    static PageSlot* slots = new PageSlot[kTablePageCount]; // never freed: conversions may run during exit
    PageSlot& slot = slots[row - kTablePages];
    // A failed Load still returns normally and uses up the flag, leaving the page null. An
    // exception, such as running out of memory, leaves the flag unset, and the next call tries
    // again.
    std::call_once(slot.once, [&] {
        auto page = std::make_unique<TablePage>(*row);
        if (page->Load())
            slot.page = std::move(page);
    });
    return slot.page.get();
}

} // namespace platform
