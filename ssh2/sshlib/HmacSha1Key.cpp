/*
 * Prepares the two SHA-1 states of an HMAC key: each padded key fills exactly one block, so that
 * block is hashed once here and not again for each packet.
 */
#include "ssh2/sshlib/HmacSha1Key.h"

#include "ssh2/sshlib/Sha1Rounds.h"

#include <cryptopp/cpu.h>
#include <cryptopp/cryptlib.h>
#include <cryptopp/misc.h>
#include <cryptopp/simple.h>

#include <algorithm>

namespace SSH {

namespace {

constexpr size_t kBlockLength = 64;
constexpr uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

SSH_SHA1_TARGET void PaddedKeyState(const CryptoPP::byte* key, size_t keyLength, CryptoPP::byte pad, uint32_t* state)
{
    CryptoPP::byte block[kBlockLength];
    // Bytes past the key keep the plain pad value, which equals padding the key with zeros: a
    // 20-byte key changes bytes 0 to 19.
    std::fill(block, block + kBlockLength, pad);
    for (size_t i = 0; i < keyLength; ++i)
        block[i] ^= key[i];
    Sha1Rounds::State s = Sha1Rounds::Load(kInitialState);
    Sha1Rounds::Block(s, block);
    Sha1Rounds::Store(s, state);
    CryptoPP::SecureWipeArray(block, sizeof(block));
}

} // namespace

bool HmacSha1Key::Available()
{
    return CryptoPP::HasSHA() && CryptoPP::HasSSE41() && CryptoPP::HasSSSE3();
}

HmacSha1Key::HmacSha1Key(const CryptoPP::byte* key, size_t keyLength, unsigned int macLength)
    : m_macLength(macLength)
{
    // Longer keys are refused, not hashed down first; PaddedKeyState would write past its block.
    if (keyLength > kBlockLength)
        throw CryptoPP::InvalidKeyLength("HMAC(SHA-1)", keyLength);
    if (macLength == 0 || macLength > 20)
        throw CryptoPP::InvalidArgument("HMAC(SHA-1): invalid MAC length");
    PaddedKeyState(key, keyLength, 0x36, m_inner);
    PaddedKeyState(key, keyLength, 0x5c, m_outer);
}

HmacSha1Key::~HmacSha1Key()
{
    // The count is in elements, five 32-bit words, not bytes.
    CryptoPP::SecureWipeArray(m_inner, 5);
    CryptoPP::SecureWipeArray(m_outer, 5);
}

} // namespace SSH
