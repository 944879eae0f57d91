// The built-in Diffie-Hellman groups: the 1024-bit MODP group of RFC 2409 (second Oakley group)
// and the 2048-bit MODP group 14 of RFC 3526, both with generator 2.
#pragma once

#include <cryptopp/integer.h>

namespace SSH {

struct DhGroup {
    CryptoPP::Integer prime;
    CryptoPP::Integer generator;
};

extern const DhGroup DhGroup1;
extern const DhGroup DhGroup14;

} // namespace SSH
