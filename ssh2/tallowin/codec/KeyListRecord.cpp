/*
 * Stores and loads a key list as a count followed by one string per key. Both readers share one
 * loop and differ only in the function that turns a stored string into a key.
 */
#include "ssh2/tallowin/codec/KeyListRecord.h"

#include "ssh2/tallowin/codec/StreamPrimitives.h"

using namespace CfgEncDec;

namespace {

constexpr char ImportedKeyComment[] = "Imported from previous Pellmar version settings";

ClientKey WireFormKey(const CryptoPP::SecByteBlock& stored)
{
    ClientKey key;
    key.Decode(stored.data(), stored.size(), KeyBlobCheck::Lenient);
    return key;
}

ClientKey RawBlobKey(const CryptoPP::SecByteBlock& stored)
{
    // The blob is checked before the comment is set, so data that is no key never reaches the
    // list.
    ClientKey key{ClientKey::KeyData(stored)};
    if (!key.IsValid(KeyBlobCheck::Lenient))
        throw CryptoPP::InvalidArgument("invalid client key");
    key.SetComment(ImportedKeyComment);
    return key;
}

// Each stored string is made a key by toKey; the strings wipe themselves when freed.
void ReadKeys(FieldReader& in, ClientKeys& keys, ClientKey (*toKey)(const CryptoPP::SecByteBlock&))
{
    DWORD count = 0;
    in.Uint32(count);
    // Cleared only after the count was read; a failure at a later key leaves the keys read before
    // it in the list.
    keys.m_keys.clear();
    for (DWORD i = 0; i < count; ++i) {
        CryptoPP::SecByteBlock stored;
        ReadBlockString(in.Stream(), stored);
        keys.m_keys.push_back(toKey(stored));
    }
}

} // namespace

void CodeKeys(FieldWriter& out, const ClientKeys& keys)
{
    out.Uint32(static_cast<DWORD>(keys.m_keys.size()));
    for (const ClientKey& key : keys.m_keys)
        WriteByteBlock(out.Stream(), key.Encode());
}

void CodeKeys(FieldReader& in, ClientKeys& keys)
{
    ReadKeys(in, keys, WireFormKey);
}

void ReadOldKeys(FieldReader& in, ClientKeys& keys)
{
    ReadKeys(in, keys, RawBlobKey);
}
