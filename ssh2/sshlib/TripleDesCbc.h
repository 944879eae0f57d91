// Three-key triple DES (encrypt, decrypt, encrypt; FIPS 46-3, SP 800-67) in CBC mode, both
// directions, table-driven (DesTables.h). The initial and final permutations stay out of the chain:
// both are linear, so the chaining value is kept as it stands after the initial permutation and
// encryption's time per block is the latency of its 48 rounds alone. CBC decryption has no chain
// through the rounds and decrypts several blocks side by side.
#pragma once

#include <cryptopp/cryptlib.h>

#include <cstdint>

namespace SSH {

class TripleDesCbc : public CryptoPP::StreamTransformation {
public:
    // keyLength 24 (three DES keys, parity bits ignored); the IV is 8 bytes.
    TripleDesCbc(const CryptoPP::byte* key, size_t keyLength, const CryptoPP::byte* iv, bool decrypt);
    // A copy carries on from the same chaining value (a packet encrypted ahead).
    TripleDesCbc(const TripleDesCbc&) = default;
    TripleDesCbc& operator=(const TripleDesCbc&) = default;
    // Zeroes the subkeys and the chaining value.
    ~TripleDesCbc() override;

    // Whole 8-byte blocks, continuing the chain of the previous call; out may be in.
    void ProcessData(CryptoPP::byte* out, const CryptoPP::byte* in, size_t length) override;
    unsigned int MandatoryBlockSize() const override { return kBlockSize; }
    bool IsRandomAccess() const override { return false; }
    bool IsSelfInverting() const override { return false; }
    bool IsForwardTransformation() const override { return !m_decrypt; }
    std::string AlgorithmName() const override { return "DES-EDE3/CBC"; }

    // The direction's 48 subkeys as the rounds take them (TripleDesCbc.cpp).
    struct Schedule {
        uint64_t constants[48]; // one a round
        uint64_t passFix[2];    // at the start of the second and the third pass
        uint64_t first;         // the first subkey
        uint64_t last;          // the last subkey
    };

private:
    static constexpr unsigned int kBlockSize = 8;

    Schedule m_schedule;
    CryptoPP::byte m_chain[kBlockSize]; // the last ciphertext block, first the IV
    bool m_decrypt;
};

} // namespace SSH
