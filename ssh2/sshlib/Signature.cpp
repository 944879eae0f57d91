/*
 * Checks host-key signatures and names the algorithm a signer offers. Verification reads an
 * algorithm name from the key blob, builds the matching verifier from the numbers that follow it,
 * extracts the bare signature value and hands that to Crypto++ together with the data. The readers
 * consume their source as they go, so the order of the reads is the wire format. Helpers may throw
 * at any depth, because the public entry point turns every exception into a plain refusal.
 */
#include "ssh2/sshlib/Signature.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>
#include <cryptopp/gfpcrypt.h>
#include <cryptopp/pssr.h>
#include <cryptopp/sha.h>

#include <memory>

namespace SSH {

namespace {

// Larger key numbers are refused: a peer could otherwise make one verification run for hours.
constexpr unsigned int kMaxKeyNumberBits = 16384;

using DssVerifier = CryptoPP::GDSA<CryptoPP::SHA1>::Verifier;
using RsaVerifier = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Verifier;

// Reads "name, string" from a framed signature; empty when the name is not the expected one.
std::string ReadFramedSignature(CryptoPP::BufferedTransformation& source, const std::string& expectedName)
{
    std::string name;
    ReadString(source, name);
    if (name != expectedName)
        return {};
    std::string signature;
    ReadString(source, signature);
    return signature;
}

void ReadKeyNumber(CryptoPP::BufferedTransformation& key, CryptoPP::Integer& number)
{
    ReadMpint(key, number);
    // The limit is inclusive, so 16384 bits pass and 16385 throw. Checking here, before a verifier
    // sees the number, keeps the modular arithmetic bounded.
    if (number.BitCount() > kMaxKeyNumberBits)
        throw CryptoPP::InvalidArgument("SSH::VerifySignature(): key number too large");
}

std::unique_ptr<CryptoPP::PK_Verifier> ReadDssKey(CryptoPP::BufferedTransformation& key)
{
    CryptoPP::Integer p, q, g, y;
    ReadKeyNumber(key, p);
    ReadKeyNumber(key, q);
    ReadKeyNumber(key, g);
    ReadKeyNumber(key, y);
    auto verifier = std::make_unique<DssVerifier>();
    verifier->AccessKey().Initialize(p, q, g, y);
    return verifier;
}

std::unique_ptr<CryptoPP::PK_Verifier> ReadRsaKey(CryptoPP::BufferedTransformation& key)
{
    // The blob carries the exponent before the modulus, while Initialize takes the modulus first,
    // so the two orders differ on purpose.
    CryptoPP::Integer e, n;
    ReadKeyNumber(key, e);
    ReadKeyNumber(key, n);
    auto verifier = std::make_unique<RsaVerifier>();
    verifier->AccessKey().Initialize(n, e);
    return verifier;
}

bool Verify(const CryptoPP::byte* keyBlob, size_t keyLength, const CryptoPP::byte* data, size_t dataLength,
            const CryptoPP::byte* signature, size_t signatureLength)
{
    CryptoPP::StringStore key(keyBlob, keyLength);
    std::string algorithm;
    // This read also moves the store past the name, leaving it at the first key number for
    // ReadDssKey or ReadRsaKey.
    ReadString(key, algorithm);

    std::unique_ptr<CryptoPP::PK_Verifier> verifier;
    std::string value;
    CryptoPP::StringStore framed(signature, signatureLength);
    if (algorithm == "ssh-dss") {
        verifier = ReadDssKey(key);
        // The raw length depends on q, so the key has to be read first. With a 160-bit q the raw
        // form is 40 bytes, while the framed one is 4 + 7 + 4 + 40 = 55, so length alone tells
        // them apart.
        if (signatureLength == verifier->SignatureLength())
            value.assign(reinterpret_cast<const char*>(signature), signatureLength);
        else
            value = ReadFramedSignature(framed, algorithm);
    } else if (algorithm == "ssh-rsa") {
        verifier = ReadRsaKey(key);
        value = ReadFramedSignature(framed, algorithm);
    } else {
        return false;
    }
    // Empty means either that the signature names another algorithm than the key or that its value
    // has no bytes; both are refused before the verifier runs.
    if (value.empty())
        return false;
    return verifier->VerifyMessage(data, dataLength, reinterpret_cast<const CryptoPP::byte*>(value.data()),
                                   value.size());
}

} // namespace

bool VerifySignature(const CryptoPP::byte* keyBlob, size_t keyLength, const CryptoPP::byte* data,
                     size_t dataLength, const CryptoPP::byte* signature, size_t signatureLength)
{
    try {
        return Verify(keyBlob, keyLength, data, dataLength, signature, signatureLength);
    } catch (...) {
        return false;
    }
}

// Only the pointers are stored, so a key passed here must outlive the Signer.
Signer::Signer(const CryptoPP::DSA::PrivateKey* dsaKey, const CryptoPP::RSA::PrivateKey* rsaKey)
    : m_dsaKey(dsaKey), m_rsaKey(rsaKey)
{
}

std::string Signer::AlgorithmName() const
{
    if (m_dsaKey)
        return "ssh-dss";
    if (m_rsaKey)
        return "ssh-rsa";
    return {};
}

} // namespace SSH
