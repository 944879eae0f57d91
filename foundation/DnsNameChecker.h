// Character-by-character check of a DNS host name: labels of letters, digits and hyphens
// separated by dots, optionally a leading wildcard label and non-ASCII label characters, and a
// prefix mode for names still being typed. No look-up, no label-length limit.
#pragma once

#include "codec/Utf8.h"

#include <windows.h>

#include <cstdint>

enum DnsNameFlags : std::uint32_t {
    DnsAllowWildcard = 1,   // "*" may stand as the first label
    DnsAllowNonAscii = 2,   // characters above U+007F count as label characters
    DnsPrefixOnly = 4,      // skip the end-of-name check: an incomplete name passes
};

// Names longer than this many units (UTF-16 code units or UTF-8 bytes) are refused.
constexpr std::uint32_t kDnsNameMaxUnits = 253;

bool ValidateDnsName(std::uint32_t flags, const WCHAR* text, std::uint32_t count);
bool ValidateDnsNameUtf8(std::uint32_t flags, const unsigned char* bytes, std::uint32_t count);

class DnsNameChecker {
public:
    enum class Input { Utf8, Wide };

    DnsNameChecker(std::uint32_t flags, Input input) : m_flags(flags), m_input(input) {}

    // Feeds one UTF-16 code unit or one UTF-8 byte; false refuses the name.
    bool AcceptChar(std::uint32_t unit);
    // The state transition for one code point; false refuses the name.
    bool ClassifyChar(std::uint32_t codePoint);
    // The end-of-name check (always true in prefix mode).
    bool IsCompleteName() const;

    enum State : std::int32_t { Start, AfterDot, AfterLabelChar, AfterHyphen, AfterWildcard };

private:
    std::int32_t m_state = Start;
    std::uint32_t m_flags;
    Input m_input;
    codec::Utf8Decoder m_utf8;
};
