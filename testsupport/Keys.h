// Key material as tests handle it: bytes in a secure block and back, and the text forms the key
// tool writes (a one-line public key, a PEM private key).
#pragma once

#include <cryptopp/secblock.h>

#include <string>
#include <string_view>

namespace testsupport {

CryptoPP::SecByteBlock Block(std::string_view bytes);
std::string Text(const CryptoPP::SecByteBlock& bytes);

// The key blob of a one-line public key "algorithm base64 [comment]".
CryptoPP::SecByteBlock OneLineBlob(const std::string& line);
// The DER bytes of the Base64 body of the first PEM block in the text; header lines of the block
// ("Proc-Type: ...") are skipped.
CryptoPP::SecByteBlock PemBody(const std::string& pem);

} // namespace testsupport
