/*
 * Seals secrets into authenticated boxes and opens them again. SealSecret builds the box in one
 * buffer, encrypting prefix and plaintext in place before tagging; TryOpenSecret derives the same
 * BoxKeys from the caller's key and the box's salt, and checks the tag before it decrypts.
 * OpenSecret turns a false result into an exception.
 */
#include "clientcfg/SecretBox.h"

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

namespace {

using CryptoPP::byte;
using CryptoPP::SecByteBlock;

constexpr std::size_t SaltSize = 8;
constexpr std::size_t TagSize = CryptoPP::SHA1::DIGESTSIZE;

struct BoxKeys {
    SecByteBlock key{CryptoPP::SHA256::DIGESTSIZE};
    SecByteBlock iv{CryptoPP::AES::BLOCKSIZE};
};

// Only the IV depends on the salt, so a fresh salt for each box is what keeps the CFB key stream
// from repeating under one key.
BoxKeys DeriveKeys(const CryptoPP::ConstByteArrayParameter& key, const byte* salt)
{
    BoxKeys keys;
    CryptoPP::SHA256().CalculateDigest(keys.key, key.begin(), key.size());
    SecByteBlock saltHash(CryptoPP::SHA256::DIGESTSIZE);
    CryptoPP::SHA256().CalculateDigest(saltHash, salt, SaltSize);
    for (std::size_t i = 0; i < keys.iv.size(); ++i)
        keys.iv[i] = saltHash[i] ^ saltHash[i + keys.iv.size()];
    return keys;
}

void ComputeTag(const BoxKeys& keys, const byte* cipherAndSalt, std::size_t length, byte* tag)
{
    CryptoPP::HMAC<CryptoPP::SHA1> mac(keys.key, keys.key.size());
    mac.CalculateDigest(tag, cipherAndSalt, length);
}

} // namespace

SecByteBlock SealSecret(const CryptoPP::ConstByteArrayParameter& plaintext, const CryptoPP::ConstByteArrayParameter& key)
{
    const std::size_t length = plaintext.size();
    // Makes the box size show the length only in steps of 15: length 20 gets a prefix of 13 and
    // length 29 a prefix of 4, both 33 encrypted bytes.
    const std::size_t prefixSize = 18 - length % 15;
    CryptoPP::AutoSeededRandomPool random;

    SecByteBlock box(prefixSize + length + SecretBoxOverhead);
    random.GenerateBlock(box, prefixSize);
    // With prefix size 13 and random byte A7 (hex), A xor 7 gives D and 13 - 3 gives A, so the
    // byte becomes DA.
    box[0] = static_cast<byte>(((box[0] >> 4 ^ box[0]) & 0x0F) << 4 | (prefixSize - 3));
    if (length != 0)
        std::memcpy(box + prefixSize, plaintext.begin(), length);
    byte* salt = box + prefixSize + length;
    random.GenerateBlock(salt, SaltSize);

    const BoxKeys keys = DeriveKeys(key, salt);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher(keys.key, keys.key.size(), keys.iv);
    cipher.ProcessString(box, prefixSize + length);
    // Must follow the encryption, since the tag covers ciphertext and salt; it is written right
    // behind the salt.
    ComputeTag(keys, box, prefixSize + length + SaltSize, salt + SaltSize);
    return box;
}

bool TryOpenSecret(const CryptoPP::ConstByteArrayParameter& box, const CryptoPP::ConstByteArrayParameter& key,
                   SecByteBlock& plaintext)
{
    // Empties the output first, so box and key must not refer to the storage of plaintext.
    plaintext.CleanNew(0);
    const std::size_t size = box.size();
    if (size < SecretBoxMinimumSize)
        return false;
    const std::size_t cipherSize = size - SecretBoxOverhead;
    const byte* salt = box.begin() + cipherSize;
    const BoxKeys keys = DeriveKeys(key, salt);
    byte tag[TagSize];
    ComputeTag(keys, box.begin(), cipherSize + SaltSize, tag);
    // A wrong key already fails here, because the MAC uses the same derived key as the cipher.
    if (!CryptoPP::VerifyBufsEqual(tag, salt + SaltSize, TagSize))
        return false;

    SecByteBlock clear(box.begin(), cipherSize);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(keys.key, keys.key.size(), keys.iv);
    // The first byte alone tells the prefix length. The cipher object keeps its feedback state, so
    // the later call has to continue at byte 1 with this same object.
    cipher.ProcessString(clear, 1);
    const std::size_t prefixSize = (clear[0] & 0x0F) + 3;
    if (prefixSize > cipherSize)
        return false;
    cipher.ProcessString(clear + 1, cipherSize - 1);
    plaintext.Assign(clear + prefixSize, cipherSize - prefixSize);
    return true;
}

SecByteBlock OpenSecret(const CryptoPP::ConstByteArrayParameter& box, const CryptoPP::ConstByteArrayParameter& key)
{
    SecByteBlock plaintext;
    if (!TryOpenSecret(box, key, plaintext))
        throw CryptoPP::InvalidArgument("incorrect key");
    return plaintext;
}
