// CryptBlock: one secret kept encrypted and authenticated; the key material comes from the
// derived class. Stored form (the bytes of `encrypted`):
//
//   offset  length  content
//   0       20      HMAC-SHA1 tag, keyed with MacKey(), over bytes 20 to the end
//   20      8       IV, drawn afresh for every encryption
//   28      8k      Blowfish-CBC (CipherKey(), the IV above) of the plaintext and its padding
//
// Padding is 1 to 8 bytes, each holding the pad length (PKCS #5), so the stored form is 36 bytes
// plus the plaintext length rounded down to a multiple of 8. An empty `encrypted` means no secret.
// Both vectors wipe every block they give up. Failures are texts in the ErrorInfo and a false
// result; a failed allocation also sets the AllocFailure word.
#pragma once

#include "DuDarLib/ErrorInfo.h"
#include "DuDarLib/datavect.h"
#include "foundation/AllocFailure.h"

#include <windows.h>

class CryptBlock : public virtual AllocFailure {
public:
    static constexpr DWORD KeySize = 16;
    static constexpr DWORD TagSize = 20;
    static constexpr DWORD IvSize = 8;
    static constexpr DWORD HeaderSize = TagSize + IvSize;

    CryptBlock();
    CryptBlock(const CryptBlock& other);
    virtual ~CryptBlock() = default;

    // The 16-byte Blowfish key and the 16-byte HMAC-SHA1 key.
    virtual const BYTE* CipherKey() const = 0;
    virtual const BYTE* MacKey() const = 0;

    // encrypted := the stored form of plain; plain is left as it is.
    bool SetCryptFromPlain(ErrorInfo& errors);
    // plain := the secret in encrypted, after checking length, whole blocks, tag, then the padding's
    // length (its last byte, at most the decrypted size). Nothing is decrypted before the tag has been
    // checked; a refused padding leaves the decrypted bytes in plain, for the caller to empty.
    bool SetPlainFromCrypt(ErrorInfo& errors);
    // True when encrypted is empty or decrypts without error; plain is empty afterwards.
    bool ValidateCrypt();

    // Copies the stored form only (plain is emptied; keys are the derived class's). Returns false
    // when this block or the source had failed, or the copy could not be allocated.
    [[nodiscard]] bool Assign(const CryptBlock& other);
    CryptBlock& operator=(const CryptBlock& other);

    datavect<BYTE> encrypted;
    datavect<BYTE> plain;  // holds cleartext only between a decryption and its use
};
