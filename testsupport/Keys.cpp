/*
 * Copies raw bytes between strings and secure blocks, and cuts the Base64 text out of a one-line
 * or PEM key to decode it into such a block.
 */
#include "testsupport/Keys.h"

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <sstream>

namespace testsupport {
namespace {

std::string FromBase64(const std::string& base64)
{
    std::string decoded;
    // With true the source pumps all its input in the constructor, so `decoded` is complete after
    // this statement; the chain deletes its attached filters itself.
    CryptoPP::StringSource(base64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
    return decoded;
}

} // namespace

CryptoPP::SecByteBlock Block(std::string_view bytes)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

std::string Text(const CryptoPP::SecByteBlock& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CryptoPP::SecByteBlock OneLineBlob(const std::string& line)
{
    // Without a blank, npos + 1 wraps to 0 and the line's first word is taken as the Base64.
    const std::size_t start = line.find(' ') + 1;
    return Block(FromBase64(line.substr(start, line.find_first_of(" \r\n", start) - start)));
}

CryptoPP::SecByteBlock PemBody(const std::string& pem)
{
    std::istringstream lines(pem);
    std::string line, body;
    bool inBody = false;
    while (std::getline(lines, line)) {
        if (line.rfind("-----", 0) == 0) {
            if (inBody)
                break;
            // The first dashed line opens the body and the next one ends it.
            inBody = true;
        } else if (inBody && line.find(':') == std::string::npos) {
            body += line;
        }
    }
    return Block(FromBase64(body));
}

} // namespace testsupport
