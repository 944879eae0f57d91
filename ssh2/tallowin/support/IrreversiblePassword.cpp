/*
 * Builds the salted one-way form of a password in the object's own buffer. Derive sizes the
 * buffer, fills its front with a random salt and has ComputeTag write the tag behind it. The outer
 * key comes from the derived class through Key().
 */
#include "ssh2/tallowin/support/IrreversiblePassword.h"

#include "foundation/DuDarRandom.h"
#include "foundation/HmacSha1.h"
#include "foundation/SecureZero.h"

SecretBuffer::SecretBuffer() { buffer.set_free_callback(WipeWithRandom); }

void IrreversiblePassword::ComputeTag(const BYTE* outerKey, const BYTE* salt, const BYTE* password, DWORD length,
                                      BYTE tag[TagSize])
{
    BYTE inner[TagSize];
    HmacSha1(salt, SaltSize, password, length, inner);
    HmacSha1(outerKey, KeySize, inner, TagSize, tag);
    SecureZero(inner, sizeof inner);
}

bool IrreversiblePassword::Derive(const BYTE* password, DWORD length, ErrorInfo& errors)
{
    buffer.resize(0);
    if (m_allocFailure != 0 || !RecordAllocation(buffer.resize(StoredSize, 0))) {
        errors.AddError("Allocation failed");
        return false;
    }
    BYTE* stored = buffer.begin();
    // The salt must be in place before ComputeTag reads it; on failure the buffer is emptied, so
    // no half-built form remains.
    if (!DuDarRandom::GenRandom(stored, SaltSize, errors)) {
        buffer.resize(0);
        return false;
    }
    ComputeTag(Key(), stored, password, length, stored + SaltSize);
    return true;
}
