// The built-in keys of the client, each the key K of a secret box (SecretBox.h): EmbeddedKey1 seals
// passphrases held in memory, EmbeddedKey2 the private keys of keypairs without a passphrase, and
// profilePasswordKey opens the passwords stored in connection profiles. Each is a heap block of its
// bytes without a terminator, made on first use and zeroed when the program exits. The values are a
// setting of the build.
#pragma once

#include <cryptopp/secblock.h>

const CryptoPP::SecByteBlock& EmbeddedKey1();
const CryptoPP::SecByteBlock& EmbeddedKey2();
const CryptoPP::SecByteBlock& profilePasswordKey();
// The 16-byte Blowfish and HMAC-SHA1 keys of the proxy password stored in the proxy settings.
const CryptoPP::SecByteBlock& ProxyPasswordCipherKey();
const CryptoPP::SecByteBlock& ProxyPasswordMacKey();
