#include "clientcfg/BuiltInKeys.h"

#include "clientcfg/BuiltInKeyValues.h"

namespace {

CryptoPP::SecByteBlock KeyBlock(const char* text, std::size_t length)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(text), length);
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

const CryptoPP::SecByteBlock& ProfilePasswordKey()
{
    static const CryptoPP::SecByteBlock key =
        KeyBlock(BuiltInKeyValues::ProfilePasswordKey, BuiltInKeyValues::ProfilePasswordKeyLength);
    return key;
}
