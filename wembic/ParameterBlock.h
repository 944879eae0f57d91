// Fields of the description's parameter block (offsets from its start; integers little-endian;
// string offsets are signed 16-bit, negative for none):
//
//   0 reverse wrap   1 auto wrap   2 keep bright   3 small cursor   4 wrap to line start
//   5 newline mode   6 keypad mode   7 unused
//   0x08 i16 columns   0x0A i16 tab width   0x0C i16 rows
//   0x0E + 2k (k 0..9) report string k   0x22 name of another description   0x24 u16 line-drawing map
//   0x26 + 2k (k 0..52) key string k
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

namespace qlr::block {

enum Flag : size_t { ReverseWrap = 0, AutoWrap, KeepBright, SmallCursor, WrapToLineStart, NewlineMode, KeypadMode };

constexpr size_t kColumns = 0x08;
constexpr size_t kTabWidth = 0x0A;
constexpr size_t kRows = 0x0C;
constexpr size_t kReports = 0x0E;
constexpr size_t kReportCount = 10;
constexpr size_t kDescriptionName = 0x22;
constexpr size_t kLineDrawingMap = 0x24;
constexpr size_t kKeys = 0x26;
constexpr size_t kKeyCount = 53;
constexpr size_t kMinimumSize = kKeys + 2 * kKeyCount;
constexpr size_t kMaxKeyLength = 511; // the key encoder's buffer holds 512 bytes with the NUL

inline SHORT ReadI16(const std::vector<BYTE>& block, size_t at) { return SHORT(block[at] | (block[at + 1] << 8)); }
inline void WriteI16(std::vector<BYTE>& block, size_t at, SHORT value)
{
    block[at] = BYTE(value & 0xFF);
    block[at + 1] = BYTE((USHORT(value) >> 8) & 0xFF);
}

// The NUL-terminated string at the signed offset stored at `field`, or null when there is none.
// The loader has checked that every such string lies inside the block.
inline const char* StringAt(const std::vector<BYTE>& block, size_t field)
{
    const SHORT offset = ReadI16(block, field);
    if (offset < 0 || size_t(offset) >= block.size())
        return nullptr;
    return reinterpret_cast<const char*>(block.data() + offset);
}

// The line-drawing map's offset is unsigned.
inline const char* LineDrawingMap(const std::vector<BYTE>& block)
{
    const size_t offset = USHORT(ReadI16(block, kLineDrawingMap));
    return offset < block.size() ? reinterpret_cast<const char*>(block.data() + offset) : "";
}

} // namespace qlr::block
