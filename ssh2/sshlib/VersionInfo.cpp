/*
 * Composes the client's identification line, splits the server's into its parts and judges from
 * such texts which peer is at the other end. Both directions share the "SSH-" prefix and fill the
 * same record. The client's side rejects bad application text by exception, while the server's
 * side separates lines to skip from versions to refuse.
 */
#include "ssh2/sshlib/VersionInfo.h"

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include <algorithm>
#include <cctype>

namespace SSH {

namespace {

constexpr size_t kMaxOwnVersionLine = 253; // 255 with CR LF
constexpr char kLinePrefix[] = "SSH-";

bool IsPrintableAscii(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

std::string TrimBlanks(const std::string& text)
{
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool IsSupportedProtocol(const std::string& protoVersion)
{
    // Apart from the exact "1.99", only the first character counts: "2.0" passes and "1.5" does
    // not.
    return protoVersion == "1.99" || (!protoVersion.empty() && protoVersion[0] >= '2' && protoVersion[0] <= '9');
}

std::string ToLowerAscii(std::string text)
{
    // Changes only A to Z, whatever the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

VersionInfo::VersionInfo(const std::string& appNameAndVersion, bool altSoftwareVersion)
{
    if (!std::all_of(appNameAndVersion.begin(), appNameAndVersion.end(),
                     [](char c) { return IsPrintableAscii(static_cast<unsigned char>(c)); }))
        throw CryptoPP::InvalidDataFormat("appNameAndVersion contains invalid characters");
    // Only the space needs trimming, since the check above has already refused tabs and line ends.
    const std::string trimmed = TrimBlanks(appNameAndVersion);
    if (trimmed.empty())
        throw CryptoPP::InvalidDataFormat("appNameAndVersion must not be empty");
    protoVersion = "2.0";
    softwareVersion = altSoftwareVersion ? "9.99" : "1.73";
    comments = "sshlib: " + trimmed;
    versionLine = kLinePrefix + protoVersion + "-" + softwareVersion + " " + comments;
    // The fixed part, "SSH-2.0-1.73 sshlib: ", takes 21 bytes, which leaves 232 for the trimmed
    // text.
    if (versionLine.size() > kMaxOwnVersionLine)
        throw CryptoPP::InvalidDataFormat("appNameAndVersion is too large");
}

VersionInfo::VersionInfo(std::string protoVersion, std::string softwareVersion, std::string comments,
                         std::string versionLine)
    : protoVersion(std::move(protoVersion)),
      softwareVersion(std::move(softwareVersion)),
      comments(std::move(comments)),
      versionLine(std::move(versionLine))
{
}

bool VersionInfo::IsSshlibPeer() const
{
    if (comments.compare(0, 6, "sshlib") != 0 || comments.size() < 6)
        return false;
    if (comments.size() == 6)
        return true;
    const unsigned char next = static_cast<unsigned char>(comments[6]);
    // "sshlib: x" matches, while "sshlib2" does not, as it could be another name that merely
    // starts alike.
    return IsPrintableAscii(next) && !std::isalnum(next);
}

std::optional<VersionInfo> ParseServerVersionLine(const std::string& line)
{
    // sizeof counts the terminating zero, hence 5 - 1 = 4 characters compared.
    if (line.compare(0, sizeof(kLinePrefix) - 1, kLinePrefix) != 0)
        return std::nullopt;
    const std::string versionLine = TrimRight(line);
    const std::string rest = versionLine.substr(sizeof(kLinePrefix) - 1);
    // For "SSH-2.0-srv_1 abc" the rest is "2.0-srv_1 abc", with the dash at 3 and the blank at 9:
    // the software version is the 9 - 3 - 1 = 5 characters "srv_1" and the comments are "abc".
    // Without a dash the whole rest is the protocol version and the other two stay empty.
    const size_t dash = rest.find('-');
    const std::string protoVersion = rest.substr(0, dash);
    std::string softwareVersion;
    std::string comments;
    if (dash != std::string::npos) {
        const size_t blank = rest.find(' ', dash + 1);
        softwareVersion = rest.substr(dash + 1, blank == std::string::npos ? std::string::npos : blank - dash - 1);
        if (blank != std::string::npos)
            comments = rest.substr(blank + 1);
    }
    // Checked only after the prefix matched, so other lines a server sends first never end the
    // connection here.
    if (!IsSupportedProtocol(protoVersion))
        Disconnect(DisconnectProtocolError, "protocol version not supported");
    return VersionInfo(protoVersion, softwareVersion, comments, versionLine);
}

bool IsWindowsServer(const std::string& text)
{
    const std::string lowered = ToLowerAscii(text);
    struct Rule {
        const char* word;
        bool windows;
    };
    // The first word found decides, so order matters: "x-windows" and "xwindows" contain "windows"
    // and must be ruled out before it.
    static constexpr Rule kRules[] = {
        {"pellmar", true}, {"x-windows", false}, {"xwindows", false}, {"windows", true}};
    for (const Rule& rule : kRules)
        if (lowered.find(rule.word) != std::string::npos)
            return rule.windows;
    return false;
}

} // namespace SSH
