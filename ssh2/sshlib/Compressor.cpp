/*
 * Holds one exchangeable Crypto++ filter inside a proxy and picks it by name from a table of
 * factory functions. The proxy starts with the pass-through filter; SetAlgorithm replaces the
 * filter while the attached output stays.
 */
#include "ssh2/sshlib/Compressor.h"

#include <cryptopp/zlib.h>

namespace SSH {

namespace {

constexpr int kDefaultDeflateLevel = 4;
constexpr unsigned int kLog2WindowSize = 14;

CryptoPP::Filter* MakePassThrough(int, bool)
{
    return new CryptoPP::MeterFilter(nullptr, true);
}

CryptoPP::Filter* MakeZlib(int level, bool compress)
{
    // Level -1 becomes 4, while 0 is passed on as it is. The window is 2^14 = 16384 bytes.
    if (compress)
        return new CryptoPP::ZlibCompressor(nullptr, level < 0 ? kDefaultDeflateLevel : level, kLog2WindowSize);
    return new CryptoPP::ZlibDecompressor(nullptr, false, -1);
}

struct CompressionSpec {
    const char* name;
    CryptoPP::Filter* (*make)(int level, bool compress);
};

constexpr CompressionSpec kCompressions[] = {
    {"none", MakePassThrough},
    {"zlib", MakeZlib},
};

} // namespace

Compressor::Compressor(CryptoPP::BufferedTransformation* output, int level)
    : ProxyFilter(MakePassThrough(level, true), 0, 0, output ? output : new CryptoPP::Redirector), m_level(level)
{
}

void Compressor::SetAlgorithm(const std::string& name, bool compress)
{
    for (const CompressionSpec& spec : kCompressions)
        if (name == spec.name) {
            SetFilter(spec.make(m_level, compress));
            // Compares the factory, not the name, so any further table entry using MakePassThrough
            // would also count as unchanged data.
            m_passesThrough = spec.make == MakePassThrough;
            return;
        }
    throw CryptoPP::InvalidArgument("SSH::Compressor: unsupported compression algorithm");
}

} // namespace SSH
