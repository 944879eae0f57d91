// The terminal description file, read and checked whole before anything of it is used:
//
//   offset   size    field
//   0        n + 1   terminal name, ended by the first NUL
//   H        4       magic 0xABCDEFAF (little-endian, as every integer of the file)
//   H + 4    2       header size, 8
//   H + 6    2       P: offset of the resolver part from H; the parameter block is P - 8 bytes
//   H + 8    P - 8   parameter block (ParameterBlock.h gives its fields)
//   H + P    rest    resolver part: u16 offset of table 1 (4), u16 offset of table 2, the tables
//
// Every string the block names must lie inside it and end there; key strings hold at most 511
// bytes. Every table row must be well formed (TransitionTable.h), name only existing states and
// carry instruction codes below 230. Anything else is "incorrect file structure".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qlr {

struct TerminalDescription {
    std::string name;
    std::vector<BYTE> block;    // the parameter block
    std::vector<BYTE> resolver; // the resolver part
};

// The reasons a description is refused.
extern const char kIncorrectMagic[];   // "file has got incorrect magic number"
extern const char kIncorrectStructure[]; // "incorrect file structure"

// Reads and checks the file at `path` (ANSI code page text). False with `reason` set to one of
// the texts above or the file error's text; `description` is then unchanged.
bool ReadTerminalDescription(const std::string& path, TerminalDescription& description, std::string& reason);
// The same checks on bytes already in memory.
bool ParseTerminalDescription(const BYTE* data, size_t size, TerminalDescription& description, std::string& reason);

} // namespace qlr
