// Sending this side's identification line and taking the server's from the lines the packet
// decoder delivers before it.
#pragma once

#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/VersionInfo.h"

#include <cryptopp/cryptlib.h>

namespace SSH {

// The pseudo message number of a line delivered before the server's identification.
inline constexpr CryptoPP::byte MsgVersionLine = 255;

// Writes the line with CR LF as one message (the first of the connection), keeps the record as
// the own identification and moves the send state to 1.
void SendVersionLine(Transport& transport, CryptoPP::BufferedTransformation& out, const VersionInfo& own);

// Handles one delivered line (byte 255 and the line). Lines not beginning with "SSH-" are
// dropped (false); the identification is stored as the server's record and the receive state
// becomes 1 (true). An unsupported version or a line in the wrong state is a protocol error.
bool ReceiveVersionLine(Transport& transport, CryptoPP::BufferedTransformation& message);

} // namespace SSH
