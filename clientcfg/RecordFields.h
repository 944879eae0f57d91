// Reading the stored key records with the SSH wire readers: a record that ends inside a field
// raises CryptoPP::InvalidDataFormat with the decoder's own text in place of the wire reader's
// SSH::CauseToDisconnect.
#pragma once

#include "ssh2/sshlib/SshErrors.h"

#include <cryptopp/cryptlib.h>

// Runs read(), turning a wire reader's end of data into InvalidDataFormat(endOfDataText).
template <class Read>
void ReadRecordFields(const char* endOfDataText, Read read)
{
    try {
        read();
    } catch (const SSH::CauseToDisconnect&) {
        throw CryptoPP::InvalidDataFormat(endOfDataText);
    }
}

inline constexpr char PrematureEndOfData[] = "premature end of data";
