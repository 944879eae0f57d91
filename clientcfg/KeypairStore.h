// The user keypairs in the registry, read only: one REG_BINARY keypair record per slot under the
// store's key, named "Keypair_" and the slot in decimal. Keypairs are read directly or from an
// in-memory copy of all slots, which Refresh rereads when the registry signals a change of the key;
// a refresh keeps a passphrase already entered for a keypair that did not change. One thread at a time.
#pragma once

#include "clientcfg/SshKeypair.h"
#include "foundation/KvLibEvent.h"
#include "foundation/KvLibRegKey.h"
#include "mulib/DllLoader.h"

#include <map>
#include <string>

inline constexpr char KeypairStorePath[] = "HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Keypairs";

class KeypairStore {
public:
    // Creates or opens the key (rights 0x13; KvLib::RegException "RegCreateKeyExA()") and loads
    // Advapi32.dll from the system directory (DllLoader::Err).
    explicit KeypairStore(const std::string& keyPath);

    static std::string GetValueName(DWORD slot);

    // The keypair of a slot, from the copy when it is valid and bypassCache is false, else from the
    // registry. CryptoPP::InvalidArgument "invalid keypair slot" for a slot that is missing or does not
    // decode; other registry failures raise KvLib::RegException.
    void Get(SshKeypair& out, DWORD slot, bool bypassCache);
    // The copy's keypair of a slot ("invalid keypair slot" when it has none).
    const SshKeypair& FindCached(DWORD slot) const;
    // Brings the copy up to date (a reread when the key changed, on first use, or when forced) and
    // tells whether anything a user could see changed. An enumeration failure raises
    // KvLib::RegException and leaves the copy as it was.
    bool Refresh(bool force);

    // The copy, ascending by slot.
    const std::map<DWORD, SshKeypair>& Slots() const { return m_slots; }

private:
    // Arms the asynchronous change notification when the system has it.
    void ArmWatch();

    bool cacheValid = false;
    bool watchArmed = false;
    KvLib::Event changeEvent{false, false};
    KvLib::RegKey m_key;
    DllLoader m_advapi32;
    std::map<DWORD, SshKeypair> m_slots;
};
