// The compression stage of one direction. Each direction is one zlib stream across all packets:
// a message end is never passed on, so the stream is never finished; callers hard-flush after
// each payload. Until SetAlgorithm it passes data unchanged.
#pragma once

#include <cryptopp/filters.h>

#include <string>

namespace SSH {

class Compressor : public CryptoPP::ProxyFilter {
public:
    // A negative level stands for the default deflate level.
    Compressor(CryptoPP::BufferedTransformation* output, int level);

    // Installs "zlib" or "none"; compress selects compression, otherwise decompression. A new
    // "zlib" starts a new stream. An unknown name throws CryptoPP::InvalidArgument and keeps the
    // current algorithm.
    void SetAlgorithm(const std::string& name, bool compress);
    // True while no algorithm or "none" is installed: the bytes pass unchanged.
    bool PassesThrough() const { return m_passesThrough; }

private:
    void FirstPut(const CryptoPP::byte*) override {}
    void LastPut(const CryptoPP::byte*, size_t) override {}

    int m_level;
    bool m_passesThrough = true;
};

} // namespace SSH
