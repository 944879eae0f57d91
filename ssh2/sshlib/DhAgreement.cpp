/*
 * Does the Diffie-Hellman arithmetic of a key exchange and hashes its transcript. A group comes
 * from SetGroup or, after checks, from ReceiveGroup; GenerateKeyPair, Agree and
 * ComputeExchangeHash must then follow in that order, because each uses values the earlier ones
 * stored here or in the transport.
 */
#include "ssh2/sshlib/DhAgreement.h"

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>
#include <cryptopp/nbtheory.h>

namespace SSH {

namespace {

const char kGroupRefused[] = "server-proposed DH group parameters did not validate";

} // namespace

void DhAgreement::SetGroup(const CryptoPP::Integer& p, const CryptoPP::Integer& g)
{
    m_p = p;
    m_g = g;
    // The subgroup order (p - 1) / 2 presumes a safe prime: p = 23 gives 11.
    m_domain = std::make_unique<CryptoPP::DH>(p, (p - 1) / 2, g);
    m_privateKey.CleanNew(m_domain->PrivateKeyLength());
}

void DhAgreement::ReceiveGroup(CryptoPP::BufferedTransformation& message, const DhGroupExchangeParams& request,
                               CryptoPP::RandomNumberGenerator& rng)
{
    CryptoPP::Integer p;
    CryptoPP::Integer g;
    ReadMpint(message, p);
    ReadMpint(message, g);
    const unsigned int bits = p.BitCount();
    // A generator of 1 or p - 1 would yield at most two different values. For p = 23 the range
    // test admits 2 to 21.
    if (p.IsNegative() || bits < request.m_minModulusBits || bits > request.m_maxModulusBits || g <= 1 || g >= p - 1)
        Disconnect(DisconnectKeyExchangeFailed, kGroupRefused);
    // Set before the remaining checks because Validate works on the domain object; a refusal drops
    // that object again.
    SetGroup(p, g);
    const CryptoPP::Integer q = (p - 1) / 2;
    if (!m_domain->GetGroupParameters().Validate(rng, 1) || !CryptoPP::VerifyPrime(rng, q, 0) ||
        !CryptoPP::VerifyPrime(rng, p, 0)) {
        m_domain.reset();
        Disconnect(DisconnectKeyExchangeFailed, kGroupRefused);
    }
}

const CryptoPP::Integer& DhAgreement::GenerateKeyPair(CryptoPP::RandomNumberGenerator& rng)
{
    CryptoPP::SecByteBlock publicValue(m_domain->PublicKeyLength());
    m_domain->GenerateKeyPair(rng, m_privateKey, publicValue);
    m_e.Decode(publicValue.data(), publicValue.size());
    return m_e;
}

void DhAgreement::Agree(const CryptoPP::Integer& f, Transport& transport, ServerValueCheck check)
{
    m_f = f;
    // Refuses values that would force a trivial shared secret, whichever check the caller chose.
    if (f <= 1 || f >= m_p - 1)
        Disconnect(DisconnectKeyExchangeFailed, "invalid DH value");
    CryptoPP::SecByteBlock otherPublic(m_domain->PublicKeyLength());
    // Encode pads with leading zeros to the full length that Agree expects.
    f.Encode(otherPublic.data(), otherPublic.size());
    CryptoPP::SecByteBlock agreed(m_domain->AgreedValueLength());
    if (!m_domain->Agree(agreed, m_privateKey, otherPublic, check == ServerValueCheck::Subgroup))
        Disconnect(DisconnectKeyExchangeFailed, "invalid DH value");
    transport.m_sharedSecret.Decode(agreed.data(), agreed.size());
}

CryptoPP::SecByteBlock DhAgreement::ComputeExchangeHash(CryptoPP::HashTransformation& hash,
                                                        const Transport& transport,
                                                        const CryptoPP::SecByteBlock& hostKeyBlob,
                                                        const DhGroupExchangeParams& request) const
{
    CryptoPP::SecByteBlock digest(hash.DigestSize());
    CryptoPP::HashFilter hasher(hash, new CryptoPP::ArraySink(digest.data(), digest.size()));
    // Both sides must hash the same fields in the same order. Own values come before the server's,
    // which fits the client side.
    WriteString(hasher, transport.m_ownVersion.versionLine);
    WriteString(hasher, transport.m_serverVersion.versionLine);
    WriteString(hasher, transport.m_ownKexInitPayload);
    WriteString(hasher, transport.m_peerKexInitPayload);
    WriteByteBlock(hasher, hostKeyBlob);
    // The limits and the group are hashed just when they were negotiated, which ties the digest to
    // them.
    if (request.m_groupExchange) {
        WriteUint32(hasher, request.m_minModulusBits);
        WriteUint32(hasher, request.m_preferredModulusBits);
        WriteUint32(hasher, request.m_maxModulusBits);
        WriteMpint(hasher, m_p);
        WriteMpint(hasher, m_g);
    }
    WriteMpint(hasher, m_e);
    WriteMpint(hasher, m_f);
    WriteMpint(hasher, transport.m_sharedSecret);
    // The filter writes the digest into the array at this call; before it, the block has no
    // defined content.
    hasher.MessageEnd();
    return digest;
}

} // namespace SSH
