// Format versions of connection profiles ("3.05", "4.06a"): a whole number, optionally a dot and
// the digits of a fraction, then a suffix. Versions compare by their numbers first (so "10.0" is
// newer than "3.05" and "4.1" newer than "4.06a"), then by the suffix byte by byte, where no suffix
// comes first. The empty text is older than every version; a text that does not begin with a
// digit is newer than every well-formed version.
#pragma once

#include <string>
#include <string_view>

class ProfileVersion {
public:
    explicit ProfileVersion(std::string_view text);

    // Negative, zero or positive as this version is older than, equal to or newer than other.
    int Compare(const ProfileVersion& other) const;
    bool AtLeast(std::string_view threshold) const { return Compare(ProfileVersion(threshold)) >= 0; }
    bool NewerThan(std::string_view threshold) const { return Compare(ProfileVersion(threshold)) > 0; }

private:
    enum Kind { Empty, Numbered, Malformed };

    Kind m_kind = Empty;
    std::string m_whole;    // without leading zeros
    std::string m_fraction; // without trailing zeros
    std::string m_suffix;   // the rest of the text; for Malformed the whole text
};
