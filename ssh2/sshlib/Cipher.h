// The cipher stage of one direction: a filter that stays in place for the session and holds an
// inner filter doing the work. Until SetAlgorithm it passes data unchanged.
#pragma once

#include <cryptopp/filters.h>
#include <cryptopp/integer.h>
#include <cryptopp/secblock.h>

#include <memory>
#include <string>

namespace SSH {

class AesCbcEncryption;
class TripleDesCbc;

// One row of the cipher table: the SSH name, the key and IV lengths taken from the key
// exchange, and how to build the keyed transformation.
struct CipherSpec {
    const char* name;
    size_t keyLength;
    size_t ivLength;
    std::unique_ptr<CryptoPP::StreamTransformation> (*make)(const CryptoPP::byte* key, size_t keyLength,
                                                            const CryptoPP::byte* iv, bool decrypt);
};

// The row for the name, or null; "none" has no row.
const CipherSpec* FindCipherSpec(const std::string& name);

class Cipher : public CryptoPP::ProxyFilter {
public:
    explicit Cipher(CryptoPP::BufferedTransformation* output = nullptr);
    ~Cipher() override;

    // Installs the named cipher keyed for the direction; decrypt selects the decrypting form.
    // An unknown name throws CryptoPP::InvalidArgument and keeps the current algorithm.
    void SetAlgorithm(const std::string& name, CryptoPP::HashTransformation& hash,
                      const CryptoPP::Integer& sharedSecret, const CryptoPP::SecByteBlock& exchangeHash,
                      const CryptoPP::SecByteBlock& sessionId, int direction, bool decrypt);

    // The cipher's mandatory block size, 1 for a stream cipher or no cipher.
    unsigned int BlockSize() const;
    // Encrypts or decrypts whole blocks in place, continuing the stream the filter works on; the
    // filter must hold no partial block. Without a cipher the bytes stay as they are.
    void ProcessInPlace(CryptoPP::byte* data, size_t length);
    // The encryption on the processor's AES instructions when that is the cipher, else null.
    AesCbcEncryption* AesEncryption() const { return m_aes; }
    // A copy of the cipher in its current state, to encrypt ahead with while this one waits; null
    // unless the cipher is our triple DES. Only a cipher that slow gains by it: AES on the
    // processor's instructions encrypts a packet in less time than handing it over takes.
    std::unique_ptr<TripleDesCbc> Fork() const;
    bool CanFork() const { return m_des != nullptr; }
    // Goes on from where a fork of this cipher, which encrypted what this one would have
    // encrypted next, has got to.
    void Adopt(const TripleDesCbc& fork);

private:
    void FirstPut(const CryptoPP::byte*) override {}
    // A message end is not passed to the inner filter.
    void LastPut(const CryptoPP::byte*, size_t) override {}

    std::unique_ptr<CryptoPP::StreamTransformation> m_cipher;
    AesCbcEncryption* m_aes = nullptr; // m_cipher when it is one
    TripleDesCbc* m_des = nullptr;     // m_cipher when it is the encrypting one
};

} // namespace SSH
