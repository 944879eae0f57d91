// Key material from a key exchange (RFC 4253 section 7.2).
#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/integer.h>
#include <cryptopp/secblock.h>

namespace SSH {

// Directions of the transport: client to server and server to client.
inline constexpr int DirectionClientToServer = 1;
inline constexpr int DirectionServerToClient = 2;

// Letters of the derived keys for the client-to-server direction; the server-to-client letter
// is the next one.
inline constexpr char KeyLetterIv = 'A';
inline constexpr char KeyLetterCipher = 'C';
inline constexpr char KeyLetterMac = 'E';

// The inputs every stage of one direction is keyed from.
struct KeyExchangeOutput {
    CryptoPP::HashTransformation& hash;
    const CryptoPP::Integer& sharedSecret;      // K
    const CryptoPP::SecByteBlock& exchangeHash; // H
    const CryptoPP::SecByteBlock& sessionId;
    int direction;
};

// K1 = HASH(mpint K || H || letter || session id), Kn = HASH(mpint K || H || K1 .. Kn-1); the
// result holds whole digests, at least length bytes.
CryptoPP::SecByteBlock DeriveKey(CryptoPP::HashTransformation& hash, const CryptoPP::Integer& sharedSecret,
                                 const CryptoPP::SecByteBlock& exchangeHash,
                                 const CryptoPP::SecByteBlock& sessionId, char letter, size_t length);

// DeriveKey for one purpose of a direction: the letter is the client-to-server letter given, or
// the next one for the server-to-client direction.
CryptoPP::SecByteBlock DeriveDirectionKey(const KeyExchangeOutput& kex, char clientToServerLetter, size_t length);

} // namespace SSH
