/*
 * Derives the public key blob from a PKCS #8 private key while a key pair is constructed, then
 * hands out copies of that private key on request.
 */
#include "ssh2/sshlib/UserKeypair.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/dsa.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>

namespace SSH {

namespace {

CryptoPP::SecByteBlock PublicBlobOf(const std::string& algorithm, const CryptoPP::SecByteBlock& privateKey)
{
    CryptoPP::ByteQueue der;
    der.Put(privateKey.data(), privateKey.size());
    CryptoPP::ByteQueue blob;
    // The algorithm name leads the blob for both key types, followed by the numbers in the order
    // SSH fixes.
    WriteString(blob, algorithm);
    if (algorithm == "ssh-rsa") {
        CryptoPP::RSA::PrivateKey key;
        key.BERDecode(der);
        // The exponent goes before the modulus; swapping them would give a blob that no longer
        // matches the key.
        WriteMpint(blob, key.GetPublicExponent());
        WriteMpint(blob, key.GetModulus());
    } else if (algorithm == "ssh-dss") {
        CryptoPP::DSA::PrivateKey key;
        key.BERDecode(der);
        const CryptoPP::DL_GroupParameters_DSA& group = key.GetGroupParameters();
        CryptoPP::DSA::PublicKey pub;
        // The private key holds only the secret exponent and the group, so the public element has
        // to be computed.
        key.MakePublicKey(pub);
        WriteMpint(blob, group.GetModulus());
        WriteMpint(blob, group.GetSubgroupOrder());
        WriteMpint(blob, group.GetGenerator());
        WriteMpint(blob, pub.GetPublicElement());
    } else {
        throw CryptoPP::InvalidArgument("UserKeypair: unsupported key algorithm");
    }
    CryptoPP::SecByteBlock bytes(static_cast<size_t>(blob.MaxRetrievable()));
    blob.Get(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

// A decoding failure or unsupported algorithm throws out of the initializer list, so no half-built
// key pair exists.
UserKeypair::UserKeypair(const std::string& algorithm, const CryptoPP::SecByteBlock& privateKey)
    : m_algorithm(algorithm), m_publicBlob(PublicBlobOf(algorithm, privateKey)), m_privateKey(privateKey)
{
}

bool UserKeypair::OpenPrivateKey(CryptoPP::SecByteBlock& privateKey) const
{
    privateKey = m_privateKey;
    return true;
}

} // namespace SSH
