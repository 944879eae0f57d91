// Identification lines (RFC 4253 section 4.2): the client's own, composed from the application's
// name and version, and the server's, split from the line it sent.
#pragma once

#include <optional>
#include <string>

namespace SSH {

struct VersionInfo {
    VersionInfo() = default;
    // The client's own record: "SSH-2.0-1.73 sshlib: " and the trimmed application text
    // ("9.99" in place of "1.73" when altSoftwareVersion is set). Throws
    // CryptoPP::InvalidDataFormat for a text with a byte outside 0x20-0x7E, a blank text, or one
    // that makes the line longer than 253 bytes.
    VersionInfo(const std::string& appNameAndVersion, bool altSoftwareVersion);
    VersionInfo(std::string protoVersion, std::string softwareVersion, std::string comments,
                std::string versionLine);

    // True when the comments name this library: "sshlib" alone or followed by a byte that is
    // printable ASCII but neither a letter nor a digit.
    bool IsSshlibPeer() const;

    std::string protoVersion;
    std::string softwareVersion;
    std::string comments;
    std::string versionLine; // without CR LF
};

// The server's record from a received line (line end included or not). Empty when the line does
// not begin with "SSH-" (servers may send other lines first); throws CauseToDisconnect
// (protocol error, "protocol version not supported") for a protocol version other than
// 2 to 9 or exactly "1.99".
std::optional<VersionInfo> ParseServerVersionLine(const std::string& line);

// True when a server identification text names a Windows server.
bool IsWindowsServer(const std::string& text);

} // namespace SSH
