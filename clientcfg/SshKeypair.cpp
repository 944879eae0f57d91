/*
 * Keeps a keypair's public blob and sealed private key in step. SetPrivateKey derives the blob
 * from the DER key and seals that key; GetPrivateKey opens it again, and Decode uses the same path
 * to check a loaded record. The passphraseProtected flag chooses the sealing key throughout, so
 * for a protected keypair SetPassphrase has to come before SetPrivateKey or a decrypting
 * GetPrivateKey.
 */
#include "clientcfg/SshKeypair.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/PrivateKeyDer.h"
#include "clientcfg/SecretBox.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/queue.h>

namespace {

CryptoPP::SecByteBlock BlobOf(const CryptoPP::ByteQueue& fields)
{
    CryptoPP::SecByteBlock blob(static_cast<size_t>(fields.CurrentSize()));
    fields.Peek(blob.data(), blob.size());
    return blob;
}

CryptoPP::SecByteBlock RsaPublicBlob(const CryptoPP::SecByteBlock& der)
{
    const CryptoPP::RSA::PrivateKey key = LoadRsaPrivateKey(der);
    CryptoPP::ByteQueue fields;
    SSH::WriteString(fields, "ssh-rsa");
    // The ssh-rsa blob holds the exponent before the modulus; swapping them would give a different
    // key blob and other fingerprints.
    SSH::WriteMpint(fields, key.GetPublicExponent());
    SSH::WriteMpint(fields, key.GetModulus());
    return BlobOf(fields);
}

CryptoPP::SecByteBlock DsaPublicBlob(const CryptoPP::SecByteBlock& der)
{
    const CryptoPP::DSA::PrivateKey key = LoadDsaPrivateKey(der);
    const auto& group = key.GetGroupParameters();
    const CryptoPP::Integer& p = group.GetModulus();
    CryptoPP::ByteQueue fields;
    SSH::WriteString(fields, "ssh-dss");
    SSH::WriteMpint(fields, p);
    SSH::WriteMpint(fields, group.GetSubgroupOrder());
    SSH::WriteMpint(fields, group.GetGenerator());
    // The public value y is computed as g^x mod p from the private exponent x, and comes last in
    // the blob after p, q and g.
    SSH::WriteMpint(fields, a_exp_b_mod_c(group.GetGenerator(), key.GetPrivateExponent(), p));
    return BlobOf(fields);
}

} // namespace

CryptoPP::SecByteBlock ProtectPassphrase(const CryptoPP::SecByteBlock& passphrase)
{
    return SealSecret(passphrase, EmbeddedKey1());
}

CryptoPP::SecByteBlock UnprotectPassphrase(const CryptoPP::SecByteBlock& box)
{
    return OpenSecret(box, EmbeddedKey1());
}

// The checks run on fields already stored, so a failed check leaves the rejected record in the
// object. A passphrase-protected private key is not tried, as its passphrase may not be known yet.
void SshKeypair::Decode(const CryptoPP::SecByteBlock& blob)
{
    KeypairRecord::Decode(blob);
    if (!IsValid())
        throw CryptoPP::InvalidDataFormat("invalid public key");
    if (!passphraseProtected && !CheckPrivateKey())
        throw CryptoPP::InvalidDataFormat("invalid private key");
}

void SshKeypair::SetPrivateKey(const std::string& algorithm, const CryptoPP::SecByteBlock& der)
{
    // Built in a local first: an unknown algorithm or a key that does not load throws before a
    // member has changed.
    CryptoPP::SecByteBlock blob;
    if (algorithm == "ssh-rsa")
        blob = RsaPublicBlob(der);
    else if (algorithm == "ssh-dss")
        blob = DsaPublicBlob(der);
    else
        throw CryptoPP::InvalidArgument("unrecognized algorithm id");

    if (!passphraseProtected) {
        protectedPrivateKey = SealSecret(der, EmbeddedKey2());
    } else {
        if (protectedPassphrase.empty())
            throw CryptoPP::InvalidArgument("empty passphrase");
        protectedPrivateKey = SealSecret(der, GetPassphrase());
    }
    createdTime = DateTime::Now(true);
    // GetBlob now returns the new blob, so the next GetInfo sees the difference and parses again.
    publicKeyBlob.swap(blob);
}

CryptoPP::SecByteBlock SshKeypair::GetPrivateKey(bool decrypt) const
{
    if (!decrypt)
        return protectedPrivateKey;
    if (passphraseProtected)
        return OpenSecret(protectedPrivateKey, GetPassphrase());
    return OpenSecret(protectedPrivateKey, EmbeddedKey2());
}

// Proves that the box opens, not that its content is a well-formed DER key. A protected keypair
// with no passphrase kept also gives false: the empty passphrase box is below the 46-byte minimum
// and raises the same InvalidArgument.
bool SshKeypair::CheckPrivateKey() const
{
    try {
        GetPrivateKey(true);  // a SecByteBlock, zeroed as it goes
        return true;
    } catch (const CryptoPP::InvalidArgument&) {
        return false;
    }
}

// Neither reseals the private key nor tests the text against it; CheckPrivateKey afterwards tells
// whether the passphrase fits.
bool SshKeypair::SetPassphrase(const utf8string& passphrase)
{
    if (!passphraseProtected || passphrase.empty()) {
        protectedPassphrase.CleanNew(0);
        return false;
    }
    const CryptoPP::SecByteBlock plain(reinterpret_cast<const CryptoPP::byte*>(passphrase.data()), passphrase.size());
    protectedPassphrase = ProtectPassphrase(plain);
    return true;
}

CryptoPP::SecByteBlock SshKeypair::GetPassphrase() const
{
    return UnprotectPassphrase(protectedPassphrase);
}
