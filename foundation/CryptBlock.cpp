/*
 * Turns a plaintext into a self-contained encrypted record and back. Encryption pads the text,
 * draws an IV, encrypts in place with Blowfish-CBC and computes the tag last, because it covers
 * both IV and ciphertext. Decryption goes the other way and compares the tag before it decrypts
 * anything. Both directions work on the two member vectors and ask the derived class for the keys
 * at each call. An allocation failure is remembered in the object and makes later conversions and
 * copies fail too.
 */
#include "foundation/CryptBlock.h"

#include "foundation/Blowfish.h"
#include "foundation/DuDarRandom.h"
#include "foundation/HmacSha1.h"
#include "foundation/SecureZero.h"

#include <cstring>

namespace {

const char AllocationFailed[] = "Allocation failed";

// Blowfish-CBC in place; the cipher wipes its schedule when the call ends.
template <class Direction>
void RunCbc(const BYTE* key, const BYTE* iv, BYTE* data, DWORD length, Direction direction)
{
    Blowfish cipher;
    cipher.SetKey(key, CryptBlock::KeySize);
    cipher.SetIv(iv);
    (cipher.*direction)(data, length);
}

// The tag's own 20 bytes are left out of the hash, so the result can be written straight into the
// same buffer. stored must hold at least TagSize bytes, or the unsigned subtraction would wrap.
void ComputeTag(const BYTE* macKey, const datavect<BYTE>& stored, BYTE tag[CryptBlock::TagSize])
{
    HmacSha1(macKey, CryptBlock::KeySize, stored.begin() + CryptBlock::TagSize, stored.size() - CryptBlock::TagSize,
             tag);
}

} // namespace

CryptBlock::CryptBlock()
{
    encrypted.set_free_callback(WipeWithRandom);
    plain.set_free_callback(WipeWithRandom);
}

// Delegating first puts the wiping callbacks in place before any bytes are copied. A failed copy
// shows only in the AllocFailure word.
CryptBlock::CryptBlock(const CryptBlock& other) : CryptBlock()
{
    (void)Assign(other);
}

bool CryptBlock::SetCryptFromPlain(ErrorInfo& errors)
{
    const DWORD length = plain.size();  // below 2^31 (the containers' largest block): no overflow below
    // whole is the length rounded down to full blocks, and one padded block always follows. For 13
    // bytes, whole = 8, pad = 3 and the record is 28 + 8 + 8 = 44 bytes; for 16 bytes, whole = 16
    // and a full block of pad 8 is added.
    const DWORD whole = length & ~(Blowfish::BlockSize - 1);
    const BYTE pad = static_cast<BYTE>(whole + Blowfish::BlockSize - length);
    encrypted.resize(0);
    if (m_allocFailure != 0 || !RecordAllocation(encrypted.resize(HeaderSize + whole + Blowfish::BlockSize))) {
        errors.AddError(AllocationFailed);
        return false;
    }
    BYTE* stored = encrypted.begin();
    if (!DuDarRandom::GenRandom(stored + TagSize, IvSize, errors))
        return false;
    if (length != 0)
        std::memcpy(stored + HeaderSize, plain.begin(), length);
    std::memset(stored + HeaderSize + length, pad, pad);
    RunCbc(CipherKey(), stored + TagSize, stored + HeaderSize, whole + Blowfish::BlockSize, &Blowfish::CbcEncrypt);
    ComputeTag(MacKey(), encrypted, stored);
    return true;
}

bool CryptBlock::SetPlainFromCrypt(ErrorInfo& errors)
{
    const DWORD size = encrypted.size();
    // This minimum also keeps the unsigned subtractions in the next check and in ComputeTag from
    // wrapping.
    if (size < HeaderSize + Blowfish::BlockSize) {
        errors.AddError("CryptBlock::SetPlainFromCrypt(): Encrypted data too short");
        return false;
    }
    if ((size - HeaderSize) % Blowfish::BlockSize != 0) {
        errors.AddError("CryptBlock::SetPlainFromCrypt(): Ciphertext not a multiple of block size");
        return false;
    }
    BYTE tag[TagSize];
    ComputeTag(MacKey(), encrypted, tag);
    const bool authentic = TagsEqual(tag, encrypted.begin(), TagSize);
    SecureZero(tag, sizeof tag);
    if (!authentic) {
        errors.AddError("CryptBlock::SetPlainFromCrypt(): Integrity check failed");
        return false;
    }
    plain.resize(0);
    if (m_allocFailure != 0 || !RecordAllocation(plain.resize(size - HeaderSize))) {
        errors.AddError(AllocationFailed);
        return false;
    }
    std::memcpy(plain.begin(), encrypted.begin() + HeaderSize, size - HeaderSize);
    RunCbc(CipherKey(), encrypted.begin() + TagSize, plain.begin(), size - HeaderSize, &Blowfish::CbcDecrypt);
    // Only the last byte of the padding is read: the tag has vouched for the bytes already.
    const BYTE padding = plain[plain.size() - 1];
    if (padding > plain.size()) {
        errors.AddError("CryptBlock::SetPlainFromCrypt(): Invalid padding length");
        return false;
    }
    // A 44-byte record decrypts to 16 bytes; a last byte of 3 leaves the 13 bytes of the secret.
    plain.resize(plain.size() - padding);  // the dropped padding is wiped
    return true;
}

bool CryptBlock::ValidateCrypt()
{
    if (encrypted.empty())
        return true;
    ErrorInfo discarded;
    const bool valid = SetPlainFromCrypt(discarded);
    // Needed after a failure too, since a refused padding leaves decrypted bytes in plain.
    plain.resize(0);
    return valid;
}

bool CryptBlock::Assign(const CryptBlock& other)
{
    // Self-assignment must return before plain is emptied below; it succeeds unless this block had
    // already failed.
    if (m_allocFailure != 0 || this == &other)
        return m_allocFailure == 0;
    if (other.m_allocFailure != 0) {
        m_allocFailure = other.m_allocFailure;
        return false;
    }
    plain.resize(0);
    encrypted = other.encrypted;
    return RecordAllocation(encrypted.af_);
}

CryptBlock& CryptBlock::operator=(const CryptBlock& other)
{
    (void)Assign(other);
    return *this;
}
