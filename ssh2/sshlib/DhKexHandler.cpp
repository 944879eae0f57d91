/*
 * Runs the client's exchange as a small state machine: BeginKex picks the group from the
 * negotiated method, then ProcessMessage takes the server's messages until it returns true. A
 * fixed group needs one round trip, e out and the reply back; a group exchange puts a size request
 * and the server's group in front of it. The state between messages is m_groupExchange and whether
 * m_dh holds a group, so BeginKex has to come first in every exchange.
 */
#include "ssh2/sshlib/DhKexHandler.h"

#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Signature.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/queue.h>

namespace SSH {

namespace {

constexpr char kGroupExchange[] = "diffie-hellman-group-exchange-sha1";

struct FixedGroup {
    const char* method;
    const DhGroup& group;
};

// The entries refer to the groups without copying them, so building this table does not read group
// objects that may not be constructed yet.
const FixedGroup kFixedGroups[] = {
    {"diffie-hellman-group1-sha1", DhGroup1},
    {"diffie-hellman-group14-sha1", DhGroup14},
};

} // namespace

DhKexHandler::DhKexHandler(HostKeyHandler& hostKeys) : m_hostKeys(hostKeys)
{
    m_algorithmNames = AlgorithmNames();
    // These sizes go into the request and again into the exchange hash, so they must not change
    // between BeginKex and the reply.
    m_minModulusBits = 1024;
    m_preferredModulusBits = 2048;
    m_maxModulusBits = 8192;
}

std::string DhKexHandler::AlgorithmNames() const
{
    return "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1";
}

// Returns true when the group is known and e can go out at once, false when the server must send
// the group first.
bool DhKexHandler::ChooseGroup()
{
    const std::string method = m_transport->NegotiatedKexAlgorithm();
    if (method == kGroupExchange) {
        m_groupExchange = true;
        // A group left from an earlier exchange would make HasGroup true, and ProcessMessage would
        // then take the server's group message for the final reply.
        m_dh.AwaitGroup();
        return false;
    }
    for (const FixedGroup& fixed : kFixedGroups)
        if (method == fixed.method) {
            m_groupExchange = false;
            m_dh.SetGroup(fixed.group.prime, fixed.group.generator);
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

bool DhKexHandler::ProcessMessage(CryptoPP::BufferedTransformation& message, CryptoPP::BufferedTransformation& out)
{
    // Number 31 has two meanings, so the state decides. Fixed group: 30 out, 31 in. Group
    // exchange: 34 out, 31 in, 32 out, 33 in.
    if (m_groupExchange && !m_dh.HasGroup()) {
        ExpectMessageNumber(message, MsgKexDhReply);
        m_dh.ReceiveGroup(message, *this, m_transport->m_rng);
        SendInit(out);
        return false;
    }
    ReceiveReply(message);
    return true;
}

void DhKexHandler::SendInit(CryptoPP::BufferedTransformation& out)
{
    WriteByte(out, m_groupExchange ? MsgKexDhGexInit : MsgKexDhInit);
    WriteMpint(out, m_dh.GenerateKeyPair(m_transport->m_rng));
    out.MessageEnd();
}

void DhKexHandler::ReceiveReply(CryptoPP::BufferedTransformation& message)
{
    ExpectMessageNumber(message, m_groupExchange ? MsgKexDhGexReply : MsgKexDhReply);
    CryptoPP::SecByteBlock keyBlob;
    CryptoPP::Integer f;
    CryptoPP::SecByteBlock signature;
    ReadBlockString(message, keyBlob);
    ReadMpint(message, f);
    ReadBlockString(message, signature);

    // The name is read from a copy because keyBlob must stay whole for the hash and the signature
    // check.
    CryptoPP::ByteQueue keyFields;
    keyFields.Put(keyBlob.data(), keyBlob.size());
    std::string algorithm;
    ReadString(keyFields, algorithm);
    if (algorithm != m_transport->NegotiatedHostKeyAlgorithm())
        Disconnect(DisconnectProtocolError, "invalid host key algorithm");

    // Agree stores K in the transport, where the hash computation finds it, so it has to run
    // first.
    m_dh.Agree(f, *m_transport, ServerValueCheck::Range);
    const CryptoPP::SecByteBlock hash = m_dh.ComputeExchangeHash(m_hash, *m_transport, keyBlob, *this);
    if (!VerifySignature(keyBlob.data(), keyBlob.size(), hash.data(), hash.size(), signature.data(), signature.size()))
        Disconnect(DisconnectHostKeyNotVerifiable, "signature check failed");
    // Must precede the assignment below: afterwards a later exchange would compare the new key
    // with itself.
    CheckHostKey(keyBlob, algorithm);
    m_transport->m_serverHostKey = keyBlob;
    m_transport->m_serverHostKeyAlgorithm = algorithm;
    m_transport->SetExchangeHash(hash);
}

// Once a key is accepted for the connection every later exchange must show that key. Until then
// the handler judges it: in the first exchange as a stranger's, in a later one (the first having
// had no host key, the server authenticated by GSS-API) as one arriving over the channel of an
// already authenticated server.
void DhKexHandler::CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm) const
{
    const bool reexchange = m_transport->m_kexCount > 1;
    const bool trusted = reexchange && !m_transport->m_serverHostKey.empty()
                             ? keyBlob == m_transport->m_serverHostKey
                             : m_hostKeys.CheckHostKey(keyBlob, algorithm, reexchange);
    if (!trusted)
        Disconnect(DisconnectHostKeyNotVerifiable, "host key verification failed");
}

} // namespace SSH
