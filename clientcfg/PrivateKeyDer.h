// DER private keys, the plaintext of a keypair's protected private key:
//   "ssh-rsa"  PKCS #1 RSAPrivateKey: SEQUENCE { 0, n, e, d, p, q, d mod (p-1), d mod (q-1), q^-1 mod p }
//   "ssh-dss"  SEQUENCE { 0, p, q, g, y, x }; y is read and not used
// Each loader checks the key with the level-0 validation: a key that fails it raises
// CryptoPP::InvalidDataFormat "private key sanity check failed"; bytes that are not such DER raise
// CryptoPP::BERDecodeErr.
#pragma once

#include <cryptopp/dsa.h>
#include <cryptopp/rsa.h>
#include <cryptopp/secblock.h>

CryptoPP::RSA::PrivateKey LoadRsaPrivateKey(const CryptoPP::SecByteBlock& der);
CryptoPP::DSA::PrivateKey LoadDsaPrivateKey(const CryptoPP::SecByteBlock& der);
