#include "ssh2/sshlib/DhKexHandler.h"

#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Signature.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>
#include <cryptopp/nbtheory.h>

namespace SSH {

namespace {

constexpr char kGroupExchange[] = "diffie-hellman-group-exchange-sha1";

struct FixedGroup {
    const char* method;
    const DhGroup& group;
};

const FixedGroup kFixedGroups[] = {
    {"diffie-hellman-group1-sha1", DhGroup1},
    {"diffie-hellman-group14-sha1", DhGroup14},
};

const char kGroupRefused[] = "server-proposed DH group parameters did not validate";

} // namespace

DhKexHandler::DhKexHandler(HostKeyHandler& hostKeys) : m_hostKeys(hostKeys)
{
    m_algorithmNames = AlgorithmNames();
    m_minModulusBits = 1024;
    m_preferredModulusBits = 2048;
    m_maxModulusBits = 8192;
}

std::string DhKexHandler::AlgorithmNames() const
{
    return "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1";
}

bool DhKexHandler::ChooseGroup()
{
    const std::string method = m_transport->NegotiatedKexAlgorithm();
    if (method == kGroupExchange) {
        m_groupExchange = true;
        m_domain.reset();
        return false;
    }
    for (const FixedGroup& fixed : kFixedGroups)
        if (method == fixed.method) {
            m_groupExchange = false;
            SetGroup(fixed.group.prime, fixed.group.generator);
            return true;
        }
    throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "DhKexHandler: key exchange algorithm unsupported");
}

void DhKexHandler::BeginKex(CryptoPP::BufferedTransformation& out)
{
    if (ChooseGroup()) {
        SendInit(out);
        return;
    }
    WriteByte(out, MsgKexDhGexRequest);
    WriteUint32(out, m_minModulusBits);
    WriteUint32(out, m_preferredModulusBits);
    WriteUint32(out, m_maxModulusBits);
    out.MessageEnd();
}

void DhKexHandler::SetGroup(const CryptoPP::Integer& p, const CryptoPP::Integer& g)
{
    m_p = p;
    m_g = g;
    m_domain = std::make_unique<CryptoPP::DH>(p, (p - 1) / 2, g);
    m_privateKey.CleanNew(m_domain->PrivateKeyLength());
}

bool DhKexHandler::ProcessMessage(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out)
{
    if (m_groupExchange && !m_domain) {
        ReceiveGroup(message, out);
        return false;
    }
    ReceiveReply(message);
    return true;
}

// The group must be a safe prime of the size asked for, with a generator of its large subgroup.
void DhKexHandler::ReceiveGroup(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out)
{
    ExpectMessageNumber(message, MsgKexDhReply);
    CryptoPP::Integer p;
    CryptoPP::Integer g;
    ReadMpint(message, p);
    ReadMpint(message, g);
    const unsigned int bits = p.BitCount();
    if (p.IsNegative() || bits < m_minModulusBits || bits > m_maxModulusBits || g <= 1 || g >= p - 1)
        Disconnect(DisconnectKeyExchangeFailed, kGroupRefused);
    SetGroup(p, g);
    CryptoPP::RandomNumberGenerator& rng = m_transport->m_rng;
    const CryptoPP::Integer q = (p - 1) / 2;
    if (!m_domain->GetGroupParameters().Validate(rng, 1) || !CryptoPP::VerifyPrime(rng, q, 0) ||
        !CryptoPP::VerifyPrime(rng, p, 0)) {
        m_domain.reset();
        Disconnect(DisconnectKeyExchangeFailed, kGroupRefused);
    }
    SendInit(out);
}

void DhKexHandler::SendInit(CryptoPP::BufferedTransformation& out)
{
    CryptoPP::SecByteBlock publicValue(m_domain->PublicKeyLength());
    m_domain->GenerateKeyPair(m_transport->m_rng, m_privateKey, publicValue);
    m_e.Decode(publicValue.data(), publicValue.size());
    WriteByte(out, m_groupExchange ? MsgKexDhGexInit : MsgKexDhInit);
    WriteMpint(out, m_e);
    out.MessageEnd();
}

void DhKexHandler::ReceiveReply(CryptoPP::BufferedTransformation& message)
{
    ExpectMessageNumber(message, m_groupExchange ? MsgKexDhGexReply : MsgKexDhReply);
    CryptoPP::SecByteBlock keyBlob;
    CryptoPP::SecByteBlock signature;
    ReadBlockString(message, keyBlob);
    ReadMpint(message, m_f);
    ReadBlockString(message, signature);

    CryptoPP::ByteQueue keyFields;
    keyFields.Put(keyBlob.data(), keyBlob.size());
    std::string algorithm;
    ReadString(keyFields, algorithm);
    if (algorithm != m_transport->NegotiatedHostKeyAlgorithm())
        Disconnect(DisconnectProtocolError, "invalid host key algorithm");

    Agree(m_f);
    const CryptoPP::SecByteBlock hash = ComputeExchangeHash(keyBlob);
    if (!VerifySignature(keyBlob.data(), keyBlob.size(), hash.data(), hash.size(), signature.data(), signature.size()))
        Disconnect(DisconnectHostKeyNotVerifiable, "signature check failed");
    CheckHostKey(keyBlob, algorithm);
    m_transport->m_serverHostKey = keyBlob;
    m_transport->m_serverHostKeyAlgorithm = algorithm;
    m_transport->SetExchangeHash(hash);
}

// The first exchange asks the handler; every later one must show the same key.
void DhKexHandler::CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm) const
{
    const bool trusted = m_transport->m_kexCount > 1 ? keyBlob == m_transport->m_serverHostKey
                                                     : m_hostKeys.CheckHostKey(keyBlob, algorithm);
    if (!trusted)
        Disconnect(DisconnectHostKeyNotVerifiable, "host key verification failed");
}

// 1 < f < p-1: the values 0, 1 and p-1 would fix K whatever our exponent. Subgroup membership is
// not asked for: servers' generators need not generate the subgroup of order (p-1)/2.
void DhKexHandler::Agree(const CryptoPP::Integer& f)
{
    if (f <= 1 || f >= m_p - 1)
        Disconnect(DisconnectKeyExchangeFailed, "invalid DH value");
    CryptoPP::SecByteBlock otherPublic(m_domain->PublicKeyLength());
    f.Encode(otherPublic.data(), otherPublic.size());
    CryptoPP::SecByteBlock agreed(m_domain->AgreedValueLength());
    if (!m_domain->Agree(agreed, m_privateKey, otherPublic, false))
        Disconnect(DisconnectKeyExchangeFailed, "invalid DH value");
    m_transport->m_sharedSecret.Decode(agreed.data(), agreed.size());
}

CryptoPP::SecByteBlock DhKexHandler::ComputeExchangeHash(const CryptoPP::SecByteBlock& keyBlob)
{
    CryptoPP::SecByteBlock hash(m_hash.DigestSize());
    CryptoPP::HashFilter hasher(m_hash, new CryptoPP::ArraySink(hash.data(), hash.size()));
    const Transport& transport = *m_transport;
    WriteString(hasher, transport.m_ownVersion.versionLine);
    WriteString(hasher, transport.m_serverVersion.versionLine);
    WriteString(hasher, transport.m_ownKexInitPayload);
    WriteString(hasher, transport.m_peerKexInitPayload);
    WriteByteBlock(hasher, keyBlob);
    if (m_groupExchange) {
        WriteUint32(hasher, m_minModulusBits);
        WriteUint32(hasher, m_preferredModulusBits);
        WriteUint32(hasher, m_maxModulusBits);
        WriteMpint(hasher, m_p);
        WriteMpint(hasher, m_g);
    }
    WriteMpint(hasher, m_e);
    WriteMpint(hasher, m_f);
    WriteMpint(hasher, transport.m_sharedSecret);
    hasher.MessageEnd();
    return hash;
}

} // namespace SSH
