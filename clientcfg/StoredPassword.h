// The password a connection profile may store: a secret box under the build's profile password
// key, opened only (this client never seals one).
#pragma once

#include <cryptopp/secblock.h>

// out := the password in box (UTF-8, no terminator); empty when box is empty or does not open
// (shorter than 46 bytes, wrong tag, a prefix length past the payload). Raises nothing.
void OpenStoredPassword(const CryptoPP::SecByteBlock& box, CryptoPP::SecByteBlock& out);
