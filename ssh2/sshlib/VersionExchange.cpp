/*
 * Exchanges the identification lines that open a connection and records both in the transport,
 * moving its send and receive states from the version step to the next.
 */
#include "ssh2/sshlib/VersionExchange.h"

#include "ssh2/sshlib/Wire.h"

namespace SSH {

void SendVersionLine(Transport& transport, CryptoPP::BufferedTransformation& out, const VersionInfo& own)
{
    // The stored line has no line end, so CR LF is added only on the wire.
    WriteRaw(out, reinterpret_cast<const CryptoPP::byte*>(own.versionLine.data()), own.versionLine.size());
    WriteRaw(out, reinterpret_cast<const CryptoPP::byte*>("\r\n"), 2);
    out.MessageEnd();
    transport.m_ownVersion = own;
    transport.m_sendState = 1;
}

bool ReceiveVersionLine(Transport& transport, CryptoPP::BufferedTransformation& message)
{
    transport.RequireReceiveState(0);
    ExpectMessageNumber(message, MsgVersionLine);
    std::string line(static_cast<size_t>(message.MaxRetrievable()), '\0');
    message.Get(reinterpret_cast<CryptoPP::byte*>(line.data()), line.size());
    std::optional<VersionInfo> server = ParseServerVersionLine(line);
    // The receive state stays 0 here, so a further line can still be taken as the identification.
    if (!server)
        return false;
    transport.m_serverVersion = *server;
    transport.m_receiveState = 1;
    return true;
}

} // namespace SSH
