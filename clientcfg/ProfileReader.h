// The readers of a connection profile image: big-endian primitives taken from the front of a
// crypto library byte source. Every reader raises EncDec::CEncodeDecodeException when the bytes
// run out; what a failed reader had taken is lost, as the whole decode fails.
#pragma once

#include "foundation/TextClasses.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <string>

namespace EncDec {

class CEncodeDecodeException : public CryptoPP::Exception {
public:
    explicit CEncodeDecodeException(const std::string& message)
        : CryptoPP::Exception(INVALID_DATA_FORMAT, message)
    {
    }
};

BYTE GetByte(CryptoPP::BufferedTransformation& in);
bool GetBoolean(CryptoPP::BufferedTransformation& in);
DWORD GetWord32(CryptoPP::BufferedTransformation& in);
// A uint32 length n, then n bytes; out's old contents are wiped.
void GetBytes(CryptoPP::BufferedTransformation& in, CryptoPP::SecByteBlock& out);
// A byte string as narrow text.
void GetString(CryptoPP::BufferedTransformation& in, std::string& out);
// A byte string of UTF-16 code units, least significant byte first; an odd length fails.
void GetUnicodeString(CryptoPP::BufferedTransformation& in, widestring& out);
// Fails when any byte is left.
void ExpectEnd(CryptoPP::BufferedTransformation& in);

} // namespace EncDec
