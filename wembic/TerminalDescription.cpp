// Reading and checking the terminal description file.
#include "wembic/TerminalDescription.h"

#include "wembic/ParameterBlock.h"

#include "foundation/KvLibFile.h"
#include "foundation/TextClasses.h"

#include "codec/SpanReader.h"

namespace qlr {

// Turns the bytes of a description file into a name, a parameter block and a resolver part, or
// into a reason for refusal. The file reader loads the bytes and hands them to the parser, which
// checks the layout only; the emulator's stricter demands are a separate test on the parsed
// result.
const char kIncorrectMagic[] = "file has got incorrect magic number";
const char kIncorrectStructure[] = "incorrect file structure";

namespace {

constexpr DWORD kMagic = 0xABCDEFAF;
constexpr size_t kHeaderSize = 8;
constexpr ULONGLONG kMaxDescriptionSize = 0x1000000;

} // namespace

bool ParseTerminalDescription(const BYTE* data, size_t size, TerminalDescription& description, std::string& reason)
{
    // Set in advance so that each early return for a short or badly laid out file already carries
    // its reason.
    reason = kIncorrectStructure;
    codec::SpanReader reader(data, size);
    codec::SpanReader::Bytes name, block;
    std::uint32_t magic = 0;
    std::uint16_t headerSize = 0, resolverOffset = 0;
    if (!reader.TakeUntil(0, name) || !reader.TakeLittleEndian32(magic) || !reader.TakeLittleEndian16(headerSize) ||
        !reader.TakeLittleEndian16(resolverOffset))
        return false;
    // Tested after the whole header is read, so a file cut off inside the header reports its
    // structure, not its magic number.
    if (magic != kMagic) {
        reason = kIncorrectMagic;
        return false;
    }
    // The lower bound must come first, since a smaller offset would wrap round in the subtraction.
    // An offset of 88 gives a block of 80 bytes, and 8 gives an empty one.
    if (resolverOffset < kHeaderSize || !reader.TakeBytes(resolverOffset - kHeaderSize, block))
        return false;
    const codec::SpanReader::Bytes resolver = reader.TakeRest();
    // Built aside and moved at the end, so the caller's description changes only on success.
    TerminalDescription parsed;
    parsed.name.assign(name.begin(), name.end());
    parsed.headerSize = headerSize;
    parsed.block.assign(block.begin(), block.end());
    parsed.resolver.assign(resolver.begin(), resolver.end());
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
        // Compared in 64 bits before the size is narrowed and memory is allocated; the limit is 16
        // MiB, inclusive.
        if (size > kMaxDescriptionSize) {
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
    // The parser stores the header size without judging it and measures the block with the
    // constant 8, so a differing value is first refused here.
    if (description.headerSize == kHeaderSize && description.block.size() >= block::kMinimumSize)
        return true;
    reason = kIncorrectStructure;
    return false;
}

} // namespace qlr
