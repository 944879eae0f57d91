/*
 * Copies keypair records and decodes them from their wire form. Decode works out the version from
 * two bytes, and the version decides whether a time is read and whether bytes may be left over.
 * The remembered passphrase is not in the record, so Decode leaves protectedPassphrase alone.
 */
#include "clientcfg/KeypairRecord.h"

#include "clientcfg/RecordFields.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

KeypairRecord::~KeypairRecord()
{
    comment.Wipe();
}

void KeypairRecord::Assign(const KeypairRecord& other)
{
    // Without this check, wiping the comment would destroy the source of the copy.
    if (this == &other)
        return;
    comment.Wipe();
    comment = other.comment;
    publicKeyBlob = other.publicKeyBlob;
    protectedPrivateKey = other.protectedPrivateKey;
    passphraseProtected = other.passphraseProtected;
    protectedPassphrase = other.protectedPassphrase;
    version = other.version;
    createdTime = other.createdTime;
    extensionData = other.extensionData;
}

void KeypairRecord::Decode(const CryptoPP::SecByteBlock& blob)
{
    CryptoPP::StringStore in(blob.data(), blob.size());
    ReadRecordFields(PrematureEndOfData, [&] {
        BYTE leading = 0;
        SSH::ReadByte(in, leading);
        std::string text;
        SSH::ReadString(in, text);
        comment.Wipe();
        comment.assign(text);
        std::fill(text.begin(), text.end(), '\0');
        SSH::ReadBlockString(in, publicKeyBlob);
        SSH::ReadBlockString(in, protectedPrivateKey);
        SSH::ReadBoolean(in, passphraseProtected);
        BYTE versionByte = 0;
        // With a leading byte of 0 and nothing left, both bytes are 0: no time is read,
        // createdTime keeps its value, and the version is raised to 1 below. A nonzero leading
        // byte makes the version byte mandatory.
        if (leading != 0 || in.AnyRetrievable())
            SSH::ReadByte(in, versionByte);
        version = std::max(leading, versionByte);
        if (version >= 1) {
            uint64_t time = 0;
            SSH::ReadUint64(in, time);
            createdTime = DateTime(static_cast<int64_t>(time));
        }
    });
    extensionData.Clear();
    in.TransferAllTo(extensionData);
    if (version <= 1) {
        version = 1;
        if (!extensionData.IsEmpty())
            throw CryptoPP::InvalidDataFormat("unexpected data");
    }
}
