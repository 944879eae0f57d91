// One-way protection of passwords that must never be recoverable. Stored form (36 bytes):
//
//   offset  length  content
//   0       16      random salt
//   16      20      HMAC-SHA1(Key(), HMAC-SHA1(salt, password))
#pragma once

#include "DuDarLib/ErrorInfo.h"
#include "DuDarLib/datavect.h"
#include "foundation/AllocFailure.h"

#include <windows.h>

// A secret byte buffer, wiped when freed, with the 16-byte key of its derived class.
class SecretBuffer : public virtual AllocFailure {
public:
    static constexpr DWORD KeySize = 16;

    SecretBuffer();
    virtual ~SecretBuffer() = default;

    virtual const BYTE* Key() const = 0;

    datavect<BYTE> buffer;
};

class IrreversiblePassword : public SecretBuffer {
public:
    static constexpr DWORD SaltSize = 16;
    static constexpr DWORD TagSize = 20;
    static constexpr DWORD StoredSize = SaltSize + TagSize;

    // buffer := the stored form of the password under a fresh salt.
    bool Derive(const BYTE* password, DWORD length, ErrorInfo& errors);

    // The tag of the stored form for a salt and password under outerKey.
    static void ComputeTag(const BYTE* outerKey, const BYTE* salt, const BYTE* password, DWORD length,
                           BYTE tag[TagSize]);
};
