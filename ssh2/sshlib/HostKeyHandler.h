// The session's judge of the server's host key. A Diffie-Hellman exchange asks it, after the
// server's signature over the exchange hash has been verified, until a key is accepted for the
// connection (in the first exchange, or in the first later one when the first had no host key);
// from then on every exchange must present that key and none asks. A GSS-API exchange, whose
// security context has already authenticated the server, hands it every key it receives.
#pragma once

#include <cryptopp/secblock.h>

#include <string>

namespace SSH {

class HostKeyHandler {
public:
    virtual ~HostKeyHandler() = default;

    // True when the key (its SSH blob and algorithm name) may be trusted. With reexchange set the
    // server is authenticated otherwise: a key the handler does not know is accepted (and kept)
    // without asking the user. May block to ask the user.
    virtual bool CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm, bool reexchange) = 0;
};

} // namespace SSH
