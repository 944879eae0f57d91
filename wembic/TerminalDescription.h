// The terminal description file:
//
//   offset   size    field
//   0        n + 1   terminal name, ended by the first NUL
//   H        4       magic 0xABCDEFAF (little-endian, as every integer of the file)
//   H + 4    2       header size, 8
//   H + 6    2       P: offset of the resolver part from H; the parameter block is P - 8 bytes
//   H + 8    P - 8   parameter block (ParameterBlock.h gives its fields)
//   H + P    rest    resolver part: u16 offset of table 1 (4), u16 offset of table 2, the tables
//
// Reading takes the file apart and checks only what the parts need: a name with its end, a whole
// header with the magic number, a block that lies inside the file. The emulator also wants the
// header size 8 and a block that holds its fixed fields; the resolver checks its part's offsets
// (ResolverTables.h). Strings the block names and the tables' rows are checked where they are used.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qlr {

struct TerminalDescription {
    std::string name;
    USHORT headerSize = 0;
    std::vector<BYTE> block;    // the parameter block
    std::vector<BYTE> resolver; // the resolver part
};

// The reasons a description is refused.
extern const char kIncorrectMagic[];   // "file has got incorrect magic number"
extern const char kIncorrectStructure[]; // "incorrect file structure"

// Reads and takes apart the file at `path` (ANSI code page text). False with `reason` set to one
// of the texts above or the file error's text; `description` is then unchanged.
bool ReadTerminalDescription(const std::string& path, TerminalDescription& description, std::string& reason);
// The same on bytes already in memory.
bool ParseTerminalDescription(const BYTE* data, size_t size, TerminalDescription& description, std::string& reason);
// The emulator's own checks of a description read: header size 8, the block's fixed fields.
bool UsableByEmulator(const TerminalDescription& description, std::string& reason);

} // namespace qlr
