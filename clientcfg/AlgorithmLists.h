// The algorithm flag sets of a connection profile, the name-lists built from them, the host-key
// preference table and the client's own default lists. Every list is an SSH name-list: names
// separated by "," without blanks, first preferred.
#pragma once

#include "foundation/TextClasses.h"

#include <array>
#include <cstddef>

// One flag per entry of the set's name table, in table order.
using CipherFlags = std::array<bool, 9>;
using MacFlags = std::array<bool, 5>;
using CompressionFlags = std::array<bool, 2>;
using KexFlags = std::array<bool, 3>;

// The names each flag stands for; an entry with a comma stands for both names, in that order.
extern const std::array<const char*, 9> kCipherFlagNames;
extern const std::array<const char*, 5> kMacFlagNames;
extern const std::array<const char*, 2> kCompressionFlagNames;
extern const std::array<const char*, 3> kKexFlagNames;

// The profile defaults: every flag set except the "none" cipher and MAC, and "zlib".
CipherFlags DefaultCipherFlags();
MacFlags DefaultMacFlags();
CompressionFlags DefaultCompressionFlags();
KexFlags DefaultKexFlags();

// list := the names of the set flags in set order, each name once.
void BuildCipherList(const CipherFlags& flags, ascstring& list);
void BuildMacList(const MacFlags& flags, ascstring& list);
void BuildCompressionList(const CompressionFlags& flags, ascstring& list);
void BuildKexList(const KexFlags& flags, ascstring& list);

// Preference 0 "ssh-rsa,ssh-dss", 1 "ssh-dss,ssh-rsa", 2 "ssh-rsa", 3 "ssh-dss", else empty.
ascstring HostKeyListFor(unsigned preference);

// The lists the client offers when neither a parameter nor a profile gives one.
namespace ClientDefaults {
inline constexpr char kCipherList[] =
    "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
inline constexpr char kMacList[] = "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96";
inline constexpr char kCompressionList[] = "none";
inline constexpr char kKexList[] =
    "diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1";
inline constexpr char kHostKeyList[] = "ssh-dss,ssh-rsa";
} // namespace ClientDefaults

// The algorithm part of a profile record: flags, the lists built from them, the host-key
// preference and the keep-alive and re-exchange settings. The lists agree with the flags as long
// as every change of a flag set is followed by its Build call.
struct ProfileAlgorithmPart {
    ProfileAlgorithmPart();

    CipherFlags cipherFlags;
    ascstring cipherList;
    MacFlags macFlags;
    ascstring macList;
    CompressionFlags compressionFlags;
    ascstring compressionList;
    KexFlags kexFlags;
    ascstring kexList;
    BYTE hostKeyPreference = 0; // 0..3 in a valid record
    DWORD keepAlive = 300;      // seconds; 0 is off
    bool keyReexchange = true;
    ascstring hostKeyList;
};

// hostKeyList := HostKeyListFor(hostKeyPreference).
void BuildHostKeyList(ProfileAlgorithmPart& part);
