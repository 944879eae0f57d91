#!/usr/bin/env python3
# Writes KnownDerivedKeys.h: SHA-1 key derivation over fixed K, H and session id, computed here with
# hashlib and a hand-written mpint, independently of the library. Run: python3 derived_keys.py
import hashlib

def mpint(value):
    body = value.to_bytes((value.bit_length() + 7) // 8, "big")
    if body and body[0] & 0x80:
        body = b"\0" + body
    return len(body).to_bytes(4, "big") + body

def derive(k, h, session_id, letter, rounds):
    key = hashlib.sha1(mpint(k) + h + letter + session_id).digest()
    while len(key) < rounds * 20:
        key += hashlib.sha1(mpint(k) + h + key).digest()
    return key

# K whose top bit is set (the mpint gets a zero byte in front) and K whose top bit is clear.
INPUTS = [("0x8123456789abcdef0123456789abcdef", b"exchange-hash-of-20b", b"session-id-of-20byte"),
          ("0x7766554433221100", b"H" * 20, b"I" * 20)]

rows = []
for k, h, session_id in INPUTS:
    for letter in b"ABCDEF":
        key = derive(int(k, 16), h, session_id, bytes([letter]), 2)
        rows.append('    {"%s", "%s", "%s", \'%c\', "%s"},' % (k, h.decode(), session_id.decode(), letter, key.hex()))

with open("KnownDerivedKeys.h", "w") as out:
    out.write("// Made by derived_keys.py (hashlib); do not edit. Two SHA-1 rounds (40 bytes) per letter.\n")
    out.write("#pragma once\n\n#include <string_view>\n\nnamespace SshTest {\n\n")
    out.write("struct KnownDerivedKey {\n    const char* sharedSecret;\n    const char* exchangeHash;\n")
    out.write("    const char* sessionId;\n    char letter;\n    const char* keyHex;\n};\n\n")
    out.write("inline constexpr KnownDerivedKey kKnownDerivedKeys[] = {\n" + "\n".join(rows) + "\n};\n\n")
    out.write("// The row of the shared secret and letter; null when there is none.\n")
    out.write("inline const KnownDerivedKey* FindKnownDerivedKey(std::string_view sharedSecret, char letter)\n{\n")
    out.write("    for (const KnownDerivedKey& row : kKnownDerivedKeys)\n")
    out.write("        if (row.sharedSecret == sharedSecret && row.letter == letter)\n            return &row;\n")
    out.write("    return nullptr;\n}\n\n")
    out.write("} // namespace SshTest\n")
