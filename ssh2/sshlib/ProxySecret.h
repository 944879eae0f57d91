// The proxy password as the connecting socket reads it: kept protected by its owner (the client
// settings) and revealed only while a proxy request is built.
#pragma once

#include "ssh2/sshlib/WipedBuffer.h"

#include <string>
#include <vector>

class ProxySecret {
public:
    virtual ~ProxySecret() = default;
    // Appends the plain password to plain; false, with one text per reason in errors, when the
    // stored form is damaged or cannot be decrypted.
    virtual bool RevealInto(WipedBuffer& plain, std::vector<std::string>& errors) = 0;
};
