/*
 * Writes and checks the string that opens the settings file, and orders version texts without
 * turning them into numbers. SplitMajor cuts a version into its leading number and the rest,
 * CompareSettingsVersions compares the two parts in turn, and ReadSettingsHeader uses that order
 * to refuse files newer than this code.
 */
#include "ssh2/tallowin/codec/SettingsHeader.h"

#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view HeaderPrefix = "Pellmar ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading digit run without its leading zeros, and what follows it.
std::pair<std::string_view, std::string_view> SplitMajor(std::string_view version)
{
    size_t digits = std::find_if_not(version.begin(), version.end(), IsDigit) - version.begin();
    std::string_view major = version.substr(0, digits);
    // For "0" or an empty run find_first_not_of gives npos; the min caps it at the size, since
    // remove_prefix past the end is undefined. "007" becomes "7" and "0" becomes empty.
    major.remove_prefix(std::min(major.find_first_not_of('0'), major.size()));
    return {major, version.substr(digits)};
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Byte by byte as unsigned values, a prefix first (the character traits of char compare so).
int CompareBytes(std::string_view left, std::string_view right) { return Sign(left.compare(right)); }

} // namespace

int CompareSettingsVersions(const std::string& left, const std::string& right)
{
    auto [leftMajor, leftRest] = SplitMajor(left);
    auto [rightMajor, rightRest] = SplitMajor(right);
    // With leading zeros gone, the longer digit run is the larger number, so "10" beats "4" and no
    // run is too long to compare.
    if (leftMajor.size() != rightMajor.size())
        return leftMajor.size() < rightMajor.size() ? -1 : 1;
    if (int major = CompareBytes(leftMajor, rightMajor))
        return major;
    return CompareBytes(leftRest, rightRest);
}

void WriteSettingsHeader(CryptoPP::BufferedTransformation& out)
{
    CfgEncDec::WriteString(out, std::string(HeaderPrefix) + CurrentSettingsVersion);
}

std::string ReadSettingsHeader(CryptoPP::BufferedTransformation& in)
{
    std::string header;
    CfgEncDec::ReadString(in, header);
    if (!std::string_view(header).starts_with(HeaderPrefix))
        throw CfgEncDec::CEncodeDecodeException(u"invalid configuration version data detected");
    std::string version = header.substr(HeaderPrefix.size());
    // The current version itself passes. "4.04" is refused because ".04" sorts after ".03", and so
    // is "4.030", of which "4.03" is a prefix.
    if (CompareSettingsVersions(version, CurrentSettingsVersion) > 0)
        throw CfgEncDec::CEncodeDecodeException(u"unsupported configuration version");
    return version;
}
