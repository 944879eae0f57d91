// Reading and checking the terminal description file.
#include "wembic/TerminalDescription.h"

#include "wembic/ParameterBlock.h"

#include "foundation/KvLibFile.h"
#include "foundation/TextClasses.h"

#include <cstring>

namespace qlr {

const char kIncorrectMagic[] = "file has got incorrect magic number";
const char kIncorrectStructure[] = "incorrect file structure";

namespace {

constexpr DWORD kMagic = 0xABCDEFAF;
constexpr size_t kHeaderSize = 8;

DWORD ReadU32(const BYTE* at) { return DWORD(at[0]) | DWORD(at[1]) << 8 | DWORD(at[2]) << 16 | DWORD(at[3]) << 24; }
size_t ReadU16(const BYTE* at) { return size_t(at[0] | (at[1] << 8)); }

} // namespace

bool ParseTerminalDescription(const BYTE* data, size_t size, TerminalDescription& description, std::string& reason)
{
    reason = kIncorrectStructure;
    const void* nameEnd = size > 0 ? std::memchr(data, 0, size) : nullptr;
    if (!nameEnd)
        return false;
    const size_t h = size_t(static_cast<const BYTE*>(nameEnd) - data) + 1;
    if (size - h < kHeaderSize)
        return false;
    if (ReadU32(data + h) != kMagic) {
        reason = kIncorrectMagic;
        return false;
    }
    const size_t p = ReadU16(data + h + 6);
    if (p < kHeaderSize || p > size - h)
        return false;
    TerminalDescription parsed;
    parsed.name.assign(reinterpret_cast<const char*>(data), h - 1);
    parsed.headerSize = USHORT(ReadU16(data + h + 4));
    parsed.block.assign(data + h + kHeaderSize, data + h + p);
    parsed.resolver.assign(data + h + p, data + size);
    description = std::move(parsed);
    reason.clear();
    return true;
}

bool ReadTerminalDescription(const std::string& path, TerminalDescription& description, std::string& reason)
{
    datavect<BYTE> bytes;
    try {
        KvLib::File file(cpstring(path.c_str(), DWORD(path.size()), GetACP()), GENERIC_READ, OPEN_EXISTING, 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE);
        ULONGLONG size = 0;
        file.GetSize(size);
        if (size > 0x1000000) {
            reason = kIncorrectStructure;
            return false;
        }
        bytes.resize(size_t(size));
        file.ReadAll(bytes);
    } catch (const std::exception& error) {
        reason = error.what();
        return false;
    }
    return ParseTerminalDescription(bytes.begin(), bytes.size(), description, reason);
}

bool UsableByEmulator(const TerminalDescription& description, std::string& reason)
{
    if (description.headerSize == kHeaderSize && description.block.size() >= block::kMinimumSize)
        return true;
    reason = kIncorrectStructure;
    return false;
}

} // namespace qlr
