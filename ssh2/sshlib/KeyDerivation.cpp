/*
 * Turns the result of a key exchange into keys: DeriveDirectionKey picks the letter for a
 * direction, and DeriveKey hashes secret, exchange hash, letter and session id, then extends the
 * result digest by digest. The hash object belongs to the caller and must hold no pending input on
 * entry; each Final leaves it restarted for the next block.
 */
#include "ssh2/sshlib/KeyDerivation.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/queue.h>

namespace SSH {

CryptoPP::SecByteBlock DeriveKey(CryptoPP::HashTransformation& hash, const CryptoPP::Integer& sharedSecret,
                                 const CryptoPP::SecByteBlock& exchangeHash,
                                 const CryptoPP::SecByteBlock& sessionId, char letter, size_t length)
{
    CryptoPP::ByteQueue encodedSecret;
    WriteMpint(encodedSecret, sharedSecret);
    CryptoPP::SecByteBlock secret(static_cast<size_t>(encodedSecret.MaxRetrievable()));
    encodedSecret.Get(secret.data(), secret.size());

    const size_t digestSize = hash.DigestSize();
    CryptoPP::SecByteBlock material(digestSize);
    hash.Update(secret.data(), secret.size());
    hash.Update(exchangeHash.data(), exchangeHash.size());
    const CryptoPP::byte letterByte = static_cast<CryptoPP::byte>(letter);
    hash.Update(&letterByte, 1);
    hash.Update(sessionId.data(), sessionId.size());
    hash.Final(material.data());

    // With a 20-byte digest and length 32, one pass grows the material from 20 to 40 bytes. A
    // length of 0 still returns one digest, so the caller takes only the bytes it needs.
    while (material.size() < length) {
        const size_t used = material.size();
        hash.Update(secret.data(), secret.size());
        hash.Update(exchangeHash.data(), exchangeHash.size());
        hash.Update(material.data(), used);
        // Grow keeps the earlier digests but may move them, so the write address is taken from
        // data() afterwards.
        material.Grow(used + digestSize);
        hash.Final(material.data() + used);
    }
    return material;
}

CryptoPP::SecByteBlock DeriveDirectionKey(const KeyExchangeOutput& kex, char clientToServerLetter, size_t length)
{
    // 'E' becomes 'F' for any direction other than DirectionClientToServer.
    const char letter = kex.direction == DirectionClientToServer ? clientToServerLetter
                                                                 : static_cast<char>(clientToServerLetter + 1);
    return DeriveKey(kex.hash, kex.sharedSecret, kex.exchangeHash, kex.sessionId, letter, length);
}

} // namespace SSH
