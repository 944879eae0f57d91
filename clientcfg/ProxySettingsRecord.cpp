/*
 * Converts the proxy settings record to and from its stored bytes. Encode and ReadFields must keep
 * the same field order, since the fields carry no tags. Decode reads straight into the record, so
 * a failure leaves it partly overwritten. Bytes after the last entry go to extensionData, which
 * Encode writes back at the end.
 */
#include "clientcfg/ProxySettingsRecord.h"

#include "clientcfg/ProtectedSecret.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include <algorithm>

namespace {

void ReadEntries(CryptoPP::BufferedTransformation& in, std::vector<ProxyBypassEntryPtr>& list, uint32_t count)
{
    list.clear();
    // Each entry takes at least five bytes, so the reservation is bounded by the record's size.
    list.reserve(std::min<CryptoPP::lword>(count, in.MaxRetrievable() / 5));
    for (uint32_t i = 0; i < count; ++i) {
        CryptoPP::byte type;
        SSH::ReadByte(in, type);
        CryptoPP::SecByteBlock body;
        SSH::ReadBlockString(in, body);
        // A BypassUnsupported entry takes none of these branches. Its body has already been read,
        // so the next entry starts at the right place, but it is not listed and a later Encode
        // omits it.
        if (type == BypassIp4) {
            // The body gets a queue of its own so that Decode sees where it ends and can refuse
            // trailing bytes.
            CryptoPP::ByteQueue bodyQueue;
            bodyQueue.Put(body.data(), body.size());
            list.push_back(ProxyBypassIp4::Decode(bodyQueue));
        } else if (type == BypassDnsName) {
            list.push_back(ProxyBypassDnsName::Decode(std::string(reinterpret_cast<const char*>(body.data()), body.size())));
        } else if (type != BypassUnsupported) {
            throw CryptoPP::InvalidDataFormat("invalid proxy bypass address type");
        }
    }
}

void CheckPassword(ReversiblePassword& password)
{
    if (password.encrypted.empty())
        return;
    // A stored password that fails its check becomes a decode failure like the others, with its
    // reason text kept.
    try {
        password.Check();
    } catch (const CryptBlockError& e) {
        throw CryptoPP::InvalidDataFormat(e.what());
    }
}

void ReadFields(ProxySettingsRecord& r, CryptoPP::BufferedTransformation& in)
{
    CryptoPP::byte format;
    SSH::ReadByte(in, format);
    SSH::ReadByte(in, r.revision);
    SSH::ReadBoolean(in, r.useProxy);
    SSH::ReadString(in, r.proxyServer);
    uint32_t port;
    SSH::ReadUint32(in, port);
    r.proxyPort = port;
    CryptoPP::byte type;
    SSH::ReadByte(in, type);
    if (type > ProxyTypeHttp)
        throw CryptoPP::InvalidDataFormat("invalid proxy type");
    r.proxyType = type;
    SSH::ReadString(in, r.proxyUsername);
    SSH::ReadDataString(in, r.proxyPassword.encrypted);
    CheckPassword(r.proxyPassword);
    SSH::ReadBoolean(in, r.resolveLocally);
    uint32_t count;
    SSH::ReadUint32(in, count);
    ReadEntries(in, r.bypassList, count);
    // Either leading byte can carry the revision: 2 then 0 gives 2, and so does 0 then 2, the form
    // Encode writes.
    r.revision = std::max(format, r.revision);
}

} // namespace

ascstring ProxyTypeName(DWORD type)
{
    static const char* const names[] = {"SOCKSv4", "SOCKSv5", "HTTP"};
    // Types from 3 up lie beyond the table and give "none".
    return ascstring(type < std::size(names) ? names[type] : "none");
}

CryptoPP::ByteQueue ProxySettingsRecord::Encode() const
{
    CryptoPP::ByteQueue out;
    SSH::WriteByte(out, 0);
    SSH::WriteByte(out, revision);
    SSH::WriteBoolean(out, useProxy);
    SSH::WriteString(out, proxyServer);
    SSH::WriteUint32(out, proxyPort);
    SSH::WriteByte(out, static_cast<CryptoPP::byte>(proxyType));
    SSH::WriteString(out, proxyUsername);
    SSH::WriteDataString(out, proxyPassword.encrypted);
    SSH::WriteBoolean(out, resolveLocally);
    SSH::WriteUint32(out, static_cast<uint32_t>(bypassList.size()));
    for (const ProxyBypassEntryPtr& entry : bypassList) {
        SSH::WriteByte(out, entry->Kind());
        SSH::WriteQueueString(out, entry->Encode());
    }
    // CopyTo leaves extensionData as it was, so the record can be encoded again with the same
    // result.
    extensionData.CopyTo(out);
    return out;
}

void ProxySettingsRecord::Decode(CryptoPP::BufferedTransformation& in)
{
    try {
        ReadFields(*this, in);
    } catch (const SSH::CauseToDisconnect&) {
        throw CryptoPP::InvalidDataFormat("premature end of data");
    }
    // Cleared first because the transfer appends; a second Decode would otherwise keep the earlier
    // tail.
    extensionData.Clear();
    in.TransferAllTo(extensionData);
    // Under revision 0 left-over bytes are an error; higher revisions keep them, so data this code
    // does not interpret survives a load and save.
    if (revision == 0 && !extensionData.IsEmpty())
        throw CryptoPP::InvalidDataFormat("unexpected data");
}
