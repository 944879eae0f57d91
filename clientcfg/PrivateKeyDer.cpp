#include "clientcfg/PrivateKeyDer.h"

#include <cryptopp/asn.h>
#include <cryptopp/osrng.h>

namespace {

template <class Key>
void CheckSanity(const Key& key)
{
    CryptoPP::AutoSeededRandomPool rng;
    if (!key.Validate(rng, 0))
        throw CryptoPP::InvalidDataFormat("private key sanity check failed");
}

} // namespace

CryptoPP::RSA::PrivateKey LoadRsaPrivateKey(const CryptoPP::SecByteBlock& der)
{
    CryptoPP::RSA::PrivateKey key;
    CryptoPP::ArraySource source(der.data(), der.size(), true);
    key.BERDecodePrivateKey(source, false, der.size());  // refuses a version other than 0
    CheckSanity(key);
    // Level 0 does not compare the primes with the modulus; a key whose modulus is not p * q would
    // sign with a public key that does not match.
    if (key.GetPrime1() * key.GetPrime2() != key.GetModulus())
        throw CryptoPP::InvalidDataFormat("private key sanity check failed");
    return key;
}

CryptoPP::DSA::PrivateKey LoadDsaPrivateKey(const CryptoPP::SecByteBlock& der)
{
    CryptoPP::ArraySource source(der.data(), der.size(), true);
    CryptoPP::BERSequenceDecoder sequence(source);
    CryptoPP::word32 version = 1;
    CryptoPP::BERDecodeUnsigned<CryptoPP::word32>(sequence, version, CryptoPP::INTEGER, 0, 0);
    CryptoPP::Integer p, q, g, y, x;
    p.BERDecode(sequence);
    q.BERDecode(sequence);
    g.BERDecode(sequence);
    y.BERDecode(sequence);
    x.BERDecode(sequence);
    sequence.MessageEnd();
    CryptoPP::DSA::PrivateKey key;
    key.Initialize(p, q, g, x);
    CheckSanity(key);
    return key;
}
