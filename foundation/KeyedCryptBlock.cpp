/*
 * Gives a CryptBlock its own cipher and MAC key, zeroed at construction, filled once by
 * GenerateKeys and carried along by Assign together with the mark that they were generated.
 */
#include "foundation/KeyedCryptBlock.h"

#include "foundation/DuDarRandom.h"

KeyedCryptBlock::KeyedCryptBlock()
{
    for (datavect<BYTE>* key : {&m_cipherKey, &m_macKey}) {
        // Set before resize, so the block that will hold the key already has its wipe in place.
        key->set_free_callback(WipeWithRandom);
        RecordAllocation(key->resize(KeySize, 0));
    }
}

KeyedCryptBlock::KeyedCryptBlock(const KeyedCryptBlock& other) : KeyedCryptBlock()
{
    (void)Assign(other);
}

bool KeyedCryptBlock::GenerateKeys(ErrorInfo& errors)
{
    if (m_allocFailure != 0) {
        errors.AddError("Allocation failed");
        return false;
    }
    if (m_keysGenerated) {
        errors.AddWarning("Keys already generated");
        return false;
    }
    // If the second draw fails the mark stays false, and a retry draws both keys anew.
    if (!DuDarRandom::GenRandom(m_cipherKey.begin(), m_cipherKey.size(), errors) ||
        !DuDarRandom::GenRandom(m_macKey.begin(), m_macKey.size(), errors))
        return false;
    m_keysGenerated = true;
    return true;
}

bool KeyedCryptBlock::Assign(const KeyedCryptBlock& other)
{
    // The base goes first; when it fails, the keys here are left unchanged.
    if (!CryptBlock::Assign(other))
        return false;
    if (this == &other)
        return true;
    // Copied with the keys, so GenerateKeys on the copy cannot replace keys its data depends on.
    m_keysGenerated = other.m_keysGenerated;
    m_cipherKey = other.m_cipherKey;
    m_macKey = other.m_macKey;
    return RecordAllocation(m_cipherKey.af_) && RecordAllocation(m_macKey.af_);
}

KeyedCryptBlock& KeyedCryptBlock::operator=(const KeyedCryptBlock& other)
{
    (void)Assign(other);
    return *this;
}
