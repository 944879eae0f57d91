// Windows-1252 case mapping and conversion to and from UTF-8.
#include "zerrit/engine/Cp1252.h"

#include "codec/Utf8.h"

#include <array>
#include <cstdint>

namespace zerrit {
namespace {

// Unicode of the bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

constexpr char32_t Unicode1252(unsigned char c)
{
    if (c >= 0x80 && c <= 0x9F && kHighControls[c - 0x80] != 0)
        return kHighControls[c - 0x80];
    return c;
}

constexpr std::array<unsigned char, 256> MakeUpperTable()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = static_cast<unsigned char>(c - 32);
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7)
            table[c] = static_cast<unsigned char>(c - 32);
    table[0x9A] = 0x8A; // s caron
    table[0x9C] = 0x8C; // oe
    table[0x9E] = 0x8E; // z caron
    table[0xFF] = 0x9F; // y diaeresis
    return table;
}

char ByteFor(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (unsigned i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == u)
            return static_cast<char>(0x80 + i);
    if (u >= 0x80 && u <= 0x9F && kHighControls[u - 0x80] == 0)
        return static_cast<char>(u);
    return '?';
}

} // namespace

constexpr std::array<unsigned char, 256> kUpperCase1252 = MakeUpperTable();

std::string UpperCase1252(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(kUpperCase1252[static_cast<unsigned char>(c)]);
    return upper;
}

std::string Utf8From1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        codec::AppendUtf8(Unicode1252(static_cast<unsigned char>(c)), out);
    return out;
}

constexpr std::array<char16_t, 256> MakeUtf16Table()
{
    std::array<char16_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<char16_t>(Unicode1252(static_cast<unsigned char>(c)));
    return table;
}

const std::array<char16_t, 256> kUtf16Of1252 = MakeUtf16Table();

std::string Cp1252FromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Lenient: overlong three- and four-byte forms, encoded surrogates and leads up to F7 decode (to a
    // character 1252 lacks, or to the byte an overlong form spells); each malformed sequence is one '?'.
    codec::DecodeUtf8(text, codec::Utf8Sequences::Lenient, codec::MalformedUtf8::ReplaceSubpart,
                      [&out](char32_t u) { out += ByteFor(u); });
    return out;
}

} // namespace zerrit
