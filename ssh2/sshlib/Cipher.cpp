/*
 * Turns a cipher name into a keyed transformation and swaps it into a filter that stays in the
 * data path. SetAlgorithm finds the name's table row, derives a key and IV of the row's lengths,
 * builds the cipher and wraps it in an inner filter. That filter only refers to the cipher object,
 * so at a change of algorithm the old filter must go before the old cipher. m_aes and m_des point
 * at the object m_cipher owns and have to change together with it.
 */
#include "ssh2/sshlib/Cipher.h"

#include "ssh2/sshlib/AesCbcEncryption.h"
#include "ssh2/sshlib/KeyDerivation.h"
#include "ssh2/sshlib/TripleDesCbc.h"

#include <cryptopp/aes.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/cast.h>
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>
// arc4.h provides the namespace CryptoPP::Weak, which MakeArcfour names, only when this is defined
// before the include.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/arc4.h>


namespace SSH {

namespace {

template <typename BlockCipher>
std::unique_ptr<CryptoPP::StreamTransformation> MakeCbc(const CryptoPP::byte* key, size_t keyLength,
                                                        const CryptoPP::byte* iv, bool decrypt)
{
    if (decrypt)
        return std::make_unique<typename CryptoPP::CBC_Mode<BlockCipher>::Decryption>(key, keyLength, iv);
    return std::make_unique<typename CryptoPP::CBC_Mode<BlockCipher>::Encryption>(key, keyLength, iv);
}

// Encryption on the processor's AES instructions where it has them.
std::unique_ptr<CryptoPP::StreamTransformation> MakeAesCbc(const CryptoPP::byte* key, size_t keyLength,
                                                           const CryptoPP::byte* iv, bool decrypt)
{
    // Decryption stays with Crypto++. The key length selects the AES variant, so one factory
    // serves both the 32-byte and the 16-byte row.
    if (!decrypt && AesCbcEncryption::Available())
        return std::make_unique<AesCbcEncryption>(key, keyLength, iv);
    return MakeCbc<CryptoPP::AES>(key, keyLength, iv, decrypt);
}

std::unique_ptr<CryptoPP::StreamTransformation> MakeTripleDesCbc(const CryptoPP::byte* key, size_t keyLength,
                                                                 const CryptoPP::byte* iv, bool decrypt)
{
    return std::make_unique<TripleDesCbc>(key, keyLength, iv, decrypt);
}

// The same keystream encrypts and decrypts; no keystream bytes are discarded.
std::unique_ptr<CryptoPP::StreamTransformation> MakeArcfour(const CryptoPP::byte* key, size_t keyLength,
                                                            const CryptoPP::byte*, bool)
{
    return std::make_unique<CryptoPP::Weak::ARC4>(key, keyLength);
}

// The IV length is the cipher's block size, or 0 for arcfour, which takes no IV. For 3des-cbc, 24
// key bytes and 8 IV bytes are derived.
const CipherSpec kCiphers[] = {
    {"aes256-cbc", 32, 16, MakeAesCbc},
    {"aes128-cbc", 16, 16, MakeAesCbc},
    {"blowfish-cbc", 16, 8, MakeCbc<CryptoPP::Blowfish>},
    {"3des-cbc", 24, 8, MakeTripleDesCbc},
    {"twofish-cbc", 32, 16, MakeCbc<CryptoPP::Twofish>},
    {"twofish256-cbc", 32, 16, MakeCbc<CryptoPP::Twofish>},
    {"twofish128-cbc", 16, 16, MakeCbc<CryptoPP::Twofish>},
    {"arcfour", 16, 0, MakeArcfour},
    {"cast128-cbc", 16, 8, MakeCbc<CryptoPP::CAST128>},
};

} // namespace

const CipherSpec* FindCipherSpec(const std::string& name)
{
    for (const CipherSpec& spec : kCiphers)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

Cipher::Cipher(CryptoPP::BufferedTransformation* output)
    : ProxyFilter(new CryptoPP::MeterFilter(nullptr, true), 0, 0, output ? output : new CryptoPP::Redirector)
{
}

// The inner filter refers to the cipher object, so it goes first.
Cipher::~Cipher()
{
    // Without this, m_cipher, a member of the derived class, would be destroyed before the filter
    // held by the base class.
    SetFilter(nullptr);
}

void Cipher::SetAlgorithm(const std::string& name, CryptoPP::HashTransformation& hash,
                          const CryptoPP::Integer& sharedSecret, const CryptoPP::SecByteBlock& exchangeHash,
                          const CryptoPP::SecByteBlock& sessionId, int direction, bool decrypt)
{
    if (name == "none") {
        SetFilter(new CryptoPP::MeterFilter(nullptr, true));
        m_aes = nullptr;
        m_des = nullptr;
        m_cipher.reset();
        return;
    }
    const CipherSpec* spec = FindCipherSpec(name);
    if (!spec)
        throw CryptoPP::InvalidArgument("SSH::Cipher: unsupported cipher type");

    const KeyExchangeOutput kex{hash, sharedSecret, exchangeHash, sessionId, direction};
    const CryptoPP::SecByteBlock key = DeriveDirectionKey(kex, KeyLetterCipher, spec->keyLength);
    const CryptoPP::SecByteBlock iv = DeriveDirectionKey(kex, KeyLetterIv, spec->ivLength);
    std::unique_ptr<CryptoPP::StreamTransformation> cipher = spec->make(key.data(), spec->keyLength, iv.data(), decrypt);
    // SSH packets bring their own padding, so the filter adds none. What can fail comes before
    // SetFilter, so an exception leaves the current algorithm in place.
    auto* filter = new CryptoPP::StreamTransformationFilter(*cipher, nullptr,
                                                            CryptoPP::BlockPaddingSchemeDef::NO_PADDING);
    SetFilter(filter);
    m_aes = dynamic_cast<AesCbcEncryption*>(cipher.get());
    // TripleDesCbc serves both directions, so the direction is tested here; AesCbcEncryption is
    // only ever built for encryption.
    m_des = decrypt ? nullptr : dynamic_cast<TripleDesCbc*>(cipher.get());
    // The old cipher dies here, after its filter was replaced above. The move leaves the new
    // object at the address the filter refers to.
    m_cipher = std::move(cipher);
}

unsigned int Cipher::BlockSize() const
{
    return m_cipher ? m_cipher->MandatoryBlockSize() : 1;
}

std::unique_ptr<TripleDesCbc> Cipher::Fork() const
{
    return m_des ? std::make_unique<TripleDesCbc>(*m_des) : nullptr;
}

// Copies the state into the existing object instead of replacing it, so the inner filter's
// reference and m_des stay valid.
void Cipher::Adopt(const TripleDesCbc& fork)
{
    if (!m_des)
        throw CryptoPP::InvalidArgument("SSH::Cipher: no cipher to adopt a fork's state");
    *m_des = fork;
}

// Bypasses the filter but advances the same cipher object, so the next bytes through the filter
// chain on from these.
void Cipher::ProcessInPlace(CryptoPP::byte* data, size_t length)
{
    if (m_cipher && length != 0)
        m_cipher->ProcessData(data, data, length);
}

} // namespace SSH
