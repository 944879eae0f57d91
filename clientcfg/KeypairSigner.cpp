/*
 * Wraps a copy of a user's keypair for the SSH library and hands out the private key on request,
 * RSA and DSA keys as PKCS #8. MakeKeypairSigner picks the class by algorithm, and the RSA and DSA
 * constructors check the algorithm again.
 */
#include "clientcfg/KeypairSigner.h"

#include "clientcfg/PrivateKeyDer.h"

#include <cryptopp/queue.h>

namespace {

template <class Key>
CryptoPP::SecByteBlock Pkcs8Of(const Key& key)
{
    // The queue takes the encoding first because the block needs its length up front.
    CryptoPP::ByteQueue encoded;
    key.DEREncode(encoded);
    CryptoPP::SecByteBlock bytes(static_cast<size_t>(encoded.MaxRetrievable()));
    encoded.Get(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

KeypairSigner::KeypairSigner(const SshKeypair& keypair)
    : SshKeypair(keypair), SSH::UserKeypair(keypair.GetAlgorithm(), keypair.GetBlob(), true)
{
}

KeypairSigner::KeypairSigner(const SshKeypair& keypair, const char* algorithmName) : KeypairSigner(keypair)
{
    if (GetAlgorithm() != algorithmName)
        throw CryptoPP::InvalidArgument("incompatible algorithm id");
}

bool KeypairSigner::OpenPrivateKey(CryptoPP::SecByteBlock& privateKey) const
{
    CryptoPP::SecByteBlock der;
    try {
        der = GetPrivateKey(true);
    } catch (const CryptoPP::InvalidArgument&) {
        return false;
    }
    // The loaders run outside the try block, so a key that opens but does not decode raises an
    // exception instead of counting as a missing passphrase.
    const std::string algorithm = GetAlgorithm();
    if (algorithm == RsaSigner::AlgorithmName())
        privateKey = Pkcs8Of(LoadRsaPrivateKey(der));
    else if (algorithm == DssSigner::AlgorithmName())
        privateKey = Pkcs8Of(LoadDsaPrivateKey(der));
    else
        privateKey = der;
    return true;
}

bool KeypairSigner::HasPassphrase() const
{
    // Tells only that a passphrase is remembered, not that it opens the key.
    return !protectedPassphrase.empty();
}

std::shared_ptr<const KeypairSigner> MakeKeypairSigner(const SshKeypair& keypair)
{
    const std::string algorithm = keypair.GetAlgorithm();
    if (algorithm == RsaSigner::AlgorithmName())
        return std::make_shared<RsaSigner>(keypair);
    if (algorithm == DssSigner::AlgorithmName())
        return std::make_shared<DssSigner>(keypair);
    return std::make_shared<KeypairSigner>(keypair);
}
