/*
 * Forwards each step to the Crypto++ SHA1 object, which holds all the hashing state.
 */
#include "foundation/Sha1.h"

void Sha1::Init() { m_hash.Restart(); }

void Sha1::Update(const void* data, std::uint32_t length)
{
    m_hash.Update(static_cast<const CryptoPP::byte*>(data), length);
}

void Sha1::Final(unsigned char digest[DigestSize]) { m_hash.Final(digest); }
