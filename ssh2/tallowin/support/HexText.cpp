/*
 * Runs the bytes through a Crypto++ encoder that appends to a string; an empty vector gives an
 * empty text.
 */
#include "ssh2/tallowin/support/HexText.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

std::string HexEncodeVector(const datavect<unsigned char>& bytes)
{
    std::string text;
    // The encoder owns and deletes the sink, which holds only a reference to text.
    CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(text), true, 0);
    encoder.Put(bytes.begin(), bytes.size());
    encoder.MessageEnd();
    return text;
}
