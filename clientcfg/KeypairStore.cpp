/*
 * Reads keypairs from numbered registry values and keeps them in a map by slot. Refresh rebuilds
 * the map when the registry watch has fired, when none is armed or when forced, and reports
 * whether keys or comments changed. Get answers from the map once it is valid, or from the
 * registry when told to bypass it. Remembered passphrases are not in the registry, so Refresh
 * carries them over to unchanged keys.
 */
#include "clientcfg/KeypairStore.h"

#include "DuDarLib/datavect.h"
#include "mulib/OsVersion.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr REGSAM StoreAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY;
constexpr char ValuePrefix[] = "Keypair_";
constexpr DWORD ValueNamesOnly = 2;

[[noreturn]] void InvalidSlot()
{
    throw CryptoPP::InvalidArgument("invalid keypair slot");
}

// The slot of a value name: "Keypair_" and a number as "%u" reads it (leading blanks, trailing text).
bool SlotOfValueName(const std::string& name, DWORD& slot)
{
    const size_t prefixLength = std::strlen(ValuePrefix);
    if (name.compare(0, prefixLength, ValuePrefix) != 0)
        return false;
    // "Keypair_12abc" gives slot 12; "Keypair_" alone gives none, as no number follows.
    unsigned number = 0;
    if (std::sscanf(name.c_str() + prefixLength, "%u", &number) != 1)
        return false;
    slot = number;
    return true;
}

bool ChangedForUser(const SshKeypair& now, const SshKeypair& before)
{
    // Refresh compares the comment separately, because a new comment alone must not cost the
    // remembered passphrase.
    return now.publicKeyBlob != before.publicKeyBlob || now.protectedPrivateKey != before.protectedPrivateKey ||
           now.passphraseProtected != before.passphraseProtected;
}

} // namespace

KeypairStore::KeypairStore(const std::string& keyPath) : m_key(keyPath), m_advapi32(true, cpstring("Advapi32.dll", cpstring::UpToZero, GetACP()), false)
{
    m_key.Create(StoreAccess, nullptr);
}

std::string KeypairStore::GetValueName(DWORD slot)
{
    return ValuePrefix + std::to_string(slot);
}

void KeypairStore::Get(SshKeypair& out, DWORD slot, bool bypassCache)
{
    if (cacheValid && !bypassCache) {
        out = FindCached(slot);
        return;
    }
    // KeypairRecord::Decode does not reset protectedPassphrase, so a reused object could otherwise
    // keep that of another keypair.
    out = SshKeypair();
    datavect<BYTE> value;
    try {
        KvLib::RegKey::QueryBinaryValue(m_key.Handle(), GetValueName(slot), value, REG_BINARY);
        out.Decode(CryptoPP::SecByteBlock(value.begin(), value.size()));
    } catch (const KvLib::RegException& e) {
        if (e.ErrorCode() == ERROR_FILE_NOT_FOUND)
            InvalidSlot();
        throw;
    } catch (const CryptoPP::InvalidDataFormat&) {
        InvalidSlot();
    }
}

const SshKeypair& KeypairStore::FindCached(DWORD slot) const
{
    const auto found = m_slots.find(slot);
    if (found == m_slots.end())
        InvalidSlot();
    return found->second;
}

bool KeypairStore::Refresh(bool force)
{
    if (cacheValid && watchArmed) {
        bool signalled = false;
        changeEvent.IsSignaled(signalled);
        if (signalled)
            watchArmed = false;
        else if (!force)
            return false;
    }

    std::vector<KvLib::RegKey::Entry> values;
    KvLib::RegKey::Enumerate(m_key.Handle(), values, ValueNamesOnly);
    std::map<DWORD, SshKeypair> old;
    // Swapped only after Enumerate has succeeded, so an exception there leaves the cached keypairs
    // as they were.
    old.swap(m_slots);
    bool changed = false;
    for (const KvLib::RegKey::Entry& value : values) {
        DWORD slot = 0;
        if (!SlotOfValueName(value.name, slot))
            continue;
        SshKeypair keypair;
        try {
            // The cache must be bypassed: cacheValid may still be true although m_slots has just
            // been emptied. The value is read by slot, not by the listed name, so "Keypair_07"
            // leads to "Keypair_7".
            Get(keypair, slot, true);
        } catch (const KvLib::RegException&) {
            continue;
        } catch (const CryptoPP::InvalidArgument&) {
            continue;
        }
        SshKeypair& stored = m_slots[slot] = keypair;
        const auto before = old.find(slot);
        if (before == old.end() || ChangedForUser(stored, before->second)) {
            changed = true;
        } else {
            stored.protectedPassphrase = before->second.protectedPassphrase;
            if (stored.comment != before->second.comment)
                changed = true;
        }
    }
    cacheValid = true;
    if (!watchArmed)
        ArmWatch();
    // New or altered slots have set the flag; a removal alone shows in the size, as when slots 1
    // and 2 shrink to slot 2.
    return changed || m_slots.size() != old.size();
}

void KeypairStore::ArmWatch()
{
    if (!(OsVersion::GetCurrent() >= OsVersion::Windows98))
        return;
    using Notify = LSTATUS WINAPI(HKEY, BOOL, DWORD, HANDLE, BOOL);
    try {
        Notify* notify = DllLoader::GetProcAs<Notify>(m_advapi32.Module(), "RegNotifyChangeKeyValue");
        // The call returns at once and one call gives one notification, so Refresh disarms after a
        // signal and arms again here. While no watch is armed, each Refresh reads all values.
        if (notify(m_key.Handle(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changeEvent.Get(), TRUE) == ERROR_SUCCESS)
            watchArmed = true;
    } catch (const DllLoader::Err&) {
    }
}
