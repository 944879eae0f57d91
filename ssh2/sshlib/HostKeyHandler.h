// The session's judge of the server's host key. It is asked once per connection, in the first key
// exchange, after the server's signature over the exchange hash has been verified; a later
// exchange must present the same key and never asks.
#pragma once

#include <cryptopp/secblock.h>

#include <string>

namespace SSH {

class HostKeyHandler {
public:
    virtual ~HostKeyHandler() = default;

    // True when the key (its SSH blob and algorithm name) may be trusted. May block to ask the
    // user.
    virtual bool CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm) = 0;
};

} // namespace SSH
