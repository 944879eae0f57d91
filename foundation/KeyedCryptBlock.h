// KeyedCryptBlock: a CryptBlock with key material of its own, drawn at random once per object.
#pragma once

#include "foundation/CryptBlock.h"

class KeyedCryptBlock : public CryptBlock {
public:
    // Both keys start as 16 zero bytes (a failed allocation sets the AllocFailure word).
    KeyedCryptBlock();
    KeyedCryptBlock(const KeyedCryptBlock& other);

    const BYTE* CipherKey() const override { return m_cipherKey.begin(); }
    const BYTE* MacKey() const override { return m_macKey.begin(); }

    // Fills both keys with random bytes. A second call fails with the warning "Keys already generated".
    bool GenerateKeys(ErrorInfo& errors);

    // Copies the stored form, the keys and whether they were generated, so the copy decrypts on
    // its own. False when either side had failed or a copy could not be allocated.
    [[nodiscard]] bool Assign(const KeyedCryptBlock& other);
    KeyedCryptBlock& operator=(const KeyedCryptBlock& other);

private:
    bool m_keysGenerated = false;
    datavect<BYTE> m_cipherKey;  // KeySize bytes; wiped when freed
    datavect<BYTE> m_macKey;     // KeySize bytes; wiped when freed
};
