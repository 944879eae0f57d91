/*
 * Hands out the client's built-in keys as byte blocks, made either by copying a text's bytes as
 * they are or by decoding hex digits. Each accessor holds its block in a function-local static, so
 * it is built once even when threads race for the first call, and callers share one object.
 */
#include "clientcfg/BuiltInKeys.h"

#include "clientcfg/BuiltInKeyValues.h"

#include <cryptopp/hex.h>

namespace {

// The explicit length leaves the terminator out of the key.
CryptoPP::SecByteBlock KeyBlock(const char* text, std::size_t length)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(text), length);
}

CryptoPP::SecByteBlock HexKeyBlock(const char* hex, std::size_t digits)
{
    CryptoPP::SecByteBlock key(digits / 2);
    CryptoPP::HexDecoder decoder;
    decoder.Put(reinterpret_cast<const CryptoPP::byte*>(hex), digits);
    // MessageEnd flushes the decoder before the bytes are fetched; 32 digits yield a 16-byte key.
    decoder.MessageEnd();
    decoder.Get(key.data(), key.size());
    return key;
}

} // namespace

const CryptoPP::SecByteBlock& EmbeddedKey1()
{
    static const CryptoPP::SecByteBlock key = KeyBlock(BuiltInKeyValues::EmbeddedKey1, BuiltInKeyValues::EmbeddedKeyLength);
    return key;
}

const CryptoPP::SecByteBlock& EmbeddedKey2()
{
    static const CryptoPP::SecByteBlock key = KeyBlock(BuiltInKeyValues::EmbeddedKey2, BuiltInKeyValues::EmbeddedKeyLength);
    return key;
}

const CryptoPP::SecByteBlock& profilePasswordKey()
{
    static const CryptoPP::SecByteBlock key =
        KeyBlock(BuiltInKeyValues::ProfilePasswordKey, BuiltInKeyValues::ProfilePasswordKeyLength);
    return key;
}

const CryptoPP::SecByteBlock& ProxyPasswordCipherKey()
{
    static const CryptoPP::SecByteBlock key =
        HexKeyBlock(BuiltInKeyValues::ProxyPasswordCipherKey, BuiltInKeyValues::ProxyPasswordKeyHexLength);
    return key;
}

const CryptoPP::SecByteBlock& ProxyPasswordMacKey()
{
    static const CryptoPP::SecByteBlock key =
        HexKeyBlock(BuiltInKeyValues::ProxyPasswordMacKey, BuiltInKeyValues::ProxyPasswordKeyHexLength);
    return key;
}
