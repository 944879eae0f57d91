// Made by derived_keys.py (hashlib); do not edit. Two SHA-1 rounds (40 bytes) per letter.
#pragma once

#include <string_view>

namespace SshTest {

struct KnownDerivedKey {
    const char* sharedSecret;
    const char* exchangeHash;
    const char* sessionId;
    char letter;
    const char* keyHex;
};

inline constexpr KnownDerivedKey kKnownDerivedKeys[] = {
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'A', "3f3830eff51e06d5bdad3f3a16ed87874960946b5c99eb03f2f4ae47c7dd3701cf572010abbf2221"},
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'B', "4d9d33198b986ccc4f874ee6b037344a5e43677a4b0e8fb3983a2487bc820fdcc19e9853580c5542"},
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'C', "f7210088d8aaf3d8ee563c9e5af80327b016228eef27dbb3224b89a2e471dbbc6f7b91acf9e9e578"},
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'D', "3e6dc4b1a043ccbb3c70c06cc0b8ed7a3ce2131c06b19e32b35754bc5e06843dbe30d22ca13e10ce"},
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'E', "fcaa43effa004860a926786a3509e81c31ac97297ec7564a99c1daa9e2f2b17524bf13377523166f"},
    {"0x8123456789abcdef0123456789abcdef", "exchange-hash-of-20b", "session-id-of-20byte", 'F', "c2d574e86b3664cca71219b57d6cb29e677193431921bac049ab057778dac6d85a01e7fca6fcd197"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'A', "76e24924937e7109ea4555153ee392fe2be7af3f15bfd9b19bd697facfad8569f1a951217991f108"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'B', "55025e21cce2fc3e710e0095361315312dc7612c4966c53b5a7044a14f35849837205918f2c03c42"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'C', "a9b02f86ef1fe91866e1a74399620ec4bc4b121aecd8b2418f4e34e772f1c4419b86b6457b32bab5"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'D', "2e6a17b6588de744f2ec8ee8c62a1ca5546c911d148e2b9508d39fe6e6fd82960271b17ab9594c8c"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'E', "8fa1a2cb1ce1073525eea0bff54d422b9e174475a394857b98ccf6b6a5539906291d45d70352e27c"},
    {"0x7766554433221100", "HHHHHHHHHHHHHHHHHHHH", "IIIIIIIIIIIIIIIIIIII", 'F', "7127dfd6ad14dcfd539ccdf66857c2c507f3c93e3a9d8c3b4f971a1e9730167dcd797749300172d9"},
};

// The row of the shared secret and letter; null when there is none.
inline const KnownDerivedKey* FindKnownDerivedKey(std::string_view sharedSecret, char letter)
{
    for (const KnownDerivedKey& row : kKnownDerivedKeys)
        if (row.sharedSecret == sharedSecret && row.letter == letter)
            return &row;
    return nullptr;
}

} // namespace SshTest
