// The text forms of public keys that can be imported, each read into a key blob that is checked
// with ParseKeyBlob (foundation/PublicKeyBlob.h) as the caller asks; the forms without a check
// argument check strictly, as keys entering a list are. Failures raise CryptoPP::InvalidDataFormat:
// "premature end of data", "unsupported algorithm", "invalid key blob encoding", and the key blob
// texts of PublicKeyBlob.h.
#pragma once

#include "foundation/PublicKeyBlob.h"

#include <cryptopp/secblock.h>

#include <string>

struct CommentedKeyBlob {
    CryptoPP::SecByteBlock keyBlob;
    std::string comment;  // UTF-8, empty when the source has none
};

// Lines of a byte block: up to each LF, without it and a CR right before it.
class LineReader {
public:
    explicit LineReader(const CryptoPP::SecByteBlock& content) : m_content(content) {}

    bool AtEnd() const { return m_position >= m_content.size(); }
    // The next line; "premature end of data" at the end. trim drops trailing tabs, LFs, CRs and
    // spaces too.
    std::string ReadLine(bool trim);

private:
    const CryptoPP::SecByteBlock& m_content;
    size_t m_position = 0;
};

// The SSH2 public key file: "---- BEGIN SSH2 PUBLIC KEY ----", header lines "Name: value" (a
// value ending in "\" continues on the next line), the Base64 body, "---- END SSH2 PUBLIC KEY
// ----". The comment is the "Comment" header's value as written, quotes included.
CommentedKeyBlob ReadSsh2PublicKeyFile(const CryptoPP::SecByteBlock& content, KeyBlobCheck check);
CommentedKeyBlob ReadSsh2PublicKeyFile(const CryptoPP::SecByteBlock& content);
// "ssh-rsa" or "ssh-dss", blanks, the Base64 blob, and optionally one blank and a comment, on the
// first line.
CommentedKeyBlob ReadOneLinePublicKey(const CryptoPP::SecByteBlock& content, KeyBlobCheck check);
CommentedKeyBlob ReadOneLinePublicKey(const CryptoPP::SecByteBlock& content);
// The blob as hexadecimal digits over any number of lines; other characters are skipped, and so is
// an unpaired last digit.
CommentedKeyBlob ReadHexKeyBlob(const CryptoPP::SecByteBlock& content, KeyBlobCheck check);
CommentedKeyBlob ReadHexKeyBlob(const CryptoPP::SecByteBlock& content);
// The content is the blob itself.
CommentedKeyBlob ReadRawKeyBlob(const CryptoPP::SecByteBlock& content);
