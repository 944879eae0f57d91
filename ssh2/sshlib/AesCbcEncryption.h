// AES-CBC encryption (128- and 256-bit keys) on the processor's AES instructions, the chaining
// value kept in a register from block to block. CBC encryption cannot run blocks side by side, so
// the time per block is the latency of the rounds; the crypto library's general block loop adds a
// store and a reload of each block to that. Decryption, and processors without the instructions,
// stay with the crypto library. With HMAC-SHA1 on the processor's SHA instructions, a packet is
// encrypted and MACed in one pass (EncryptAndSign).
#pragma once

#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <memory>

namespace SSH {

class HmacSha1Key;

class AesCbcEncryption : public CryptoPP::StreamTransformation {
public:
    // Whether the processor has the instructions this class needs.
    static bool Available();

    // keyLength 16 or 32; the IV is 16 bytes.
    AesCbcEncryption(const CryptoPP::byte* key, size_t keyLength, const CryptoPP::byte* iv);
    AesCbcEncryption(const AesCbcEncryption&) = delete;
    AesCbcEncryption& operator=(const AesCbcEncryption&) = delete;
    // Zeroes the round keys and the chaining value.
    ~AesCbcEncryption() override;

    // Whole 16-byte blocks, continuing the chain of the previous call; out may be in.
    void ProcessData(CryptoPP::byte* out, const CryptoPP::byte* in, size_t length) override;
    // Encrypts the packet's whole blocks in place, continuing the chain, and writes the MAC of the
    // sequence number and the plaintext packet to value (mac.MacLength() bytes).
    void EncryptAndSign(const HmacSha1Key& mac, uint32_t sequence, CryptoPP::byte* packet, size_t length,
                        CryptoPP::byte* value);
    unsigned int MandatoryBlockSize() const override { return kBlockSize; }
    bool IsRandomAccess() const override { return false; }
    bool IsSelfInverting() const override { return false; }
    bool IsForwardTransformation() const override { return true; }
    std::string AlgorithmName() const override { return "AES/CBC"; }

private:
    static constexpr unsigned int kBlockSize = 16;
    static constexpr unsigned int kMaxRounds = 14;

    alignas(16) CryptoPP::byte m_roundKeys[(kMaxRounds + 1) * kBlockSize];
    alignas(16) CryptoPP::byte m_chain[kBlockSize];
    unsigned int m_rounds;
};

} // namespace SSH
