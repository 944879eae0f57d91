/*
 * Turns the on/off flags of a connection profile into SSH name-lists. Each flag set is paired with
 * its name table and handed to one template, which walks both by the same index, so table order
 * becomes order of preference. The host-key list is chosen by a preference number instead.
 */
#include "clientcfg/AlgorithmLists.h"

#include "ssh2/sshlib/NameList.h"

// Entry i is switched by flag i, so moving a name changes both the flag that controls it and its
// rank in the list.
const std::array<const char*, 9> kCipherFlagNames = {
    "aes256-cbc", "twofish256-cbc,twofish-cbc", "aes128-cbc", "twofish128-cbc", "blowfish-cbc",
    "3des-cbc",   "arcfour",                    "cast128-cbc", "none"};
const std::array<const char*, 5> kMacFlagNames = {"hmac-sha1", "hmac-md5", "hmac-sha1-96", "hmac-md5-96", "none"};
const std::array<const char*, 2> kCompressionFlagNames = {"zlib", "none"};
const std::array<const char*, 3> kKexFlagNames = {
    "diffie-hellman-group14-sha1", "diffie-hellman-group-exchange-sha1", "diffie-hellman-group1-sha1"};

namespace {

template <std::size_t N>
void BuildList(const std::array<bool, N>& flags, const std::array<const char*, N>& names, ascstring& list)
{
    // The list is replaced as a whole, and with no flag set it becomes empty. MAC flags 1,0,1,0,0
    // give "hmac-sha1,hmac-sha1-96".
    std::string built;
    for (std::size_t i = 0; i < N; ++i)
        if (flags[i])
            SSH::NameListAppend(built, names[i]);
    list.assign(built);
}

} // namespace

CipherFlags DefaultCipherFlags() { return {true, true, true, true, true, true, true, true, false}; }
MacFlags DefaultMacFlags() { return {true, true, true, true, false}; }
CompressionFlags DefaultCompressionFlags() { return {false, true}; }
KexFlags DefaultKexFlags() { return {true, true, true}; }

void BuildCipherList(const CipherFlags& flags, ascstring& list) { BuildList(flags, kCipherFlagNames, list); }
void BuildMacList(const MacFlags& flags, ascstring& list) { BuildList(flags, kMacFlagNames, list); }
void BuildCompressionList(const CompressionFlags& flags, ascstring& list)
{
    BuildList(flags, kCompressionFlagNames, list);
}
void BuildKexList(const KexFlags& flags, ascstring& list) { BuildList(flags, kKexFlagNames, list); }

ascstring HostKeyListFor(unsigned preference)
{
    static const char* const lists[] = {"ssh-rsa,ssh-dss", "ssh-dss,ssh-rsa", "ssh-rsa", "ssh-dss"};
    // The bound check keeps a preference of 4 or more from reading past the table.
    return preference < std::size(lists) ? ascstring(lists[preference]) : ascstring();
}

ProfileAlgorithmPart::ProfileAlgorithmPart()
    : cipherFlags(DefaultCipherFlags()), macFlags(DefaultMacFlags()), compressionFlags(DefaultCompressionFlags()),
      kexFlags(DefaultKexFlags())
{
    BuildCipherList(cipherFlags, cipherList);
    BuildMacList(macFlags, macList);
    BuildCompressionList(compressionFlags, compressionList);
    BuildKexList(kexFlags, kexList);
    // The preference starts at 0, so a new profile part prefers ssh-rsa, unlike
    // ClientDefaults::kHostKeyList, which puts ssh-dss first.
    BuildHostKeyList(*this);
}

void BuildHostKeyList(ProfileAlgorithmPart& part) { part.hostKeyList = HostKeyListFor(part.hostKeyPreference); }
