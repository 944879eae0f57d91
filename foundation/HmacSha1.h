// HMAC (RFC 2104) with SHA-1.
#pragma once

#include "foundation/Sha1.h"

#include <cstdint>

// A key longer than the SHA-1 block is hashed first, as RFC 2104 says.
void HmacSha1(const unsigned char* key, std::uint32_t keyLength, const void* data, std::uint32_t dataLength,
              unsigned char mac[Sha1::DigestSize]);

// Compares two tags in time independent of where they differ.
bool TagsEqual(const unsigned char* a, const unsigned char* b, std::uint32_t length);
