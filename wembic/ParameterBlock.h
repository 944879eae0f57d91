// Fields of the description's parameter block (offsets from its start; integers little-endian;
// string offsets are signed 16-bit, negative for none):
//
//   0 reverse wrap   1 auto wrap   2 keep bright   3 small cursor   4 wrap to line start
//   5 newline mode   6 keypad mode   7 unused
//   0x08 i16 columns   0x0A i16 tab width   0x0C i16 rows
//   0x0E + 2k (k 0..9) report string k   0x22 name of another description   0x24 u16 line-drawing map
//   0x26 + 2k (k 0..52) key string k
#pragma once

#include "codec/LittleEndian.h"

#include <windows.h>

#include <cstring>
#include <string_view>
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
constexpr size_t kMinimumSize = kKeys + 2 * kKeyCount; // the fixed fields

inline SHORT ReadI16(const std::vector<BYTE>& block, size_t at) { return SHORT(codec::LoadLittleEndian16(block.data() + at)); }
inline void WriteI16(std::vector<BYTE>& block, size_t at, SHORT value)
{
    codec::StoreLittleEndian16(block.data() + at, USHORT(value));
}

// A string the block names: none (a negative offset), inside (it starts and ends in the block) or
// outside the block.
enum class StringPlace { None, Inside, Outside };

// The NUL-terminated string whose signed offset is stored at `field`; `text` is set when inside.
inline StringPlace StringAt(const std::vector<BYTE>& block, size_t field, std::string_view& text)
{
    const SHORT offset = ReadI16(block, field);
    if (offset < 0)
        return StringPlace::None;
    if (size_t(offset) >= block.size())
        return StringPlace::Outside;
    const void* end = std::memchr(block.data() + offset, 0, block.size() - size_t(offset));
    if (end == nullptr)
        return StringPlace::Outside;
    text = std::string_view(reinterpret_cast<const char*>(block.data() + offset),
                            size_t(static_cast<const BYTE*>(end) - (block.data() + offset)));
    return StringPlace::Inside;
}

// The line-drawing map (its offset is unsigned): up to its NUL or the block's end; empty when its
// offset lies outside the block.
inline std::string_view LineDrawingMap(const std::vector<BYTE>& block)
{
    const size_t offset = USHORT(ReadI16(block, kLineDrawingMap));
    if (offset >= block.size())
        return {};
    const char* map = reinterpret_cast<const char*>(block.data() + offset);
    const void* end = std::memchr(map, 0, block.size() - offset);
    return std::string_view(map, end ? size_t(static_cast<const char*>(end) - map) : block.size() - offset);
}

} // namespace qlr::block
