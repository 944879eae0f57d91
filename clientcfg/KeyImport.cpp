#include "clientcfg/KeyImport.h"

#include "clientcfg/KeyFiles.h"
#include "clientcfg/RecordFields.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

#include <exception>
#include <vector>

namespace {

constexpr DWORD DefaultPort = 22;

[[noreturn]] void NoFormat()
{
    throw CryptoPP::InvalidDataFormat("unrecognized or invalid import format");
}

// Runs one format; its data-format failure is passed over.
template <class Try>
void TryFormat(Try attempt)
{
    try {
        attempt();
    } catch (const CryptoPP::InvalidDataFormat&) {
    }
}

// A new entry without host, on the default port, with the blob (checked) and the comment.
HostKeyEntry NewEntry(const CryptoPP::SecByteBlock& blob, const std::string& comment)
{
    HostKeyEntry entry;
    entry.port = DefaultPort;
    entry.SetKeyBlob(blob);
    entry.comment.Wipe();
    entry.comment = comment;
    return entry;
}

HostKeyEntry DecodedRecord(const CryptoPP::SecByteBlock& record)
{
    HostKeyEntry entry;
    entry.Decode(record);
    entry.addedTime = DateTime::Now(true);
    return entry;
}

// The bytes as SSH strings, each one host-key record, decoded as a whole or not at all; on a
// data-format error, the bytes as one single record.
std::vector<HostKeyEntry> ReadHostKeyRecords(const CryptoPP::SecByteBlock& content)
{
    try {
        std::vector<HostKeyEntry> entries;
        CryptoPP::StringStore in(content.data(), content.size());
        while (in.AnyRetrievable()) {
            CryptoPP::SecByteBlock record;
            ReadRecordFields(PrematureEndOfData, [&] { SSH::ReadBlockString(in, record); });
            entries.push_back(DecodedRecord(record));
        }
        return entries;
    } catch (const CryptoPP::InvalidDataFormat&) {
        return {DecodedRecord(content)};
    }
}

} // namespace

bool SetKeypairPassphrase(SshKeypair& keypair, const utf8string& passphrase)
{
    utf8string copy = passphrase;
    const bool kept = keypair.SetPassphrase(copy);
    copy.Wipe();
    return kept;
}

size_t ImportKeypairs(std::deque<SshKeypair>& keypairs, const CryptoPP::SecByteBlock& content,
                      KeypairImportHandler& handler)
{
    size_t count = 0;
    if (handler.AcceptKeypairRecord()) {
        handler.OnTryKeypairRecord();
        TryFormat([&] {
            SshKeypair keypair;
            keypair.Decode(content);
            keypair.createdTime = DateTime::Now(true);
            keypairs.push_back(keypair);
            count = 1;
        });
    }
    handler.ClearCachedPassphrase();
    if (count == 0 && handler.AcceptPem()) {
        handler.OnTryPem();
        TryFormat([&] {
            const DerPrivateKey key = ReadPemPrivateKey(content, handler);
            SshKeypair keypair;
            utf8string passphrase = handler.CopyCachedPassphrase();
            keypair.passphraseProtected = !passphrase.empty();
            SetKeypairPassphrase(keypair, passphrase);
            passphrase.Wipe();
            keypair.SetPrivateKey(key.algorithm, key.der);
            keypairs.push_back(keypair);
            count = 1;
        });
    }
    handler.ClearCachedPassphrase();
    handler.OnImportDone(count);
    if (count == 0)
        NoFormat();
    return count;
}

size_t ImportHostKeys(std::deque<HostKeyEntry>& entries, const CryptoPP::SecByteBlock& content,
                      HostKeyImportHandler& handler)
{
    size_t count = 0;
    if (handler.AcceptSsh2File()) {
        handler.OnTrySsh2File();
        try {
            const CommentedKeyBlob key = ReadSsh2PublicKeyFile(content, KeyBlobCheck::Lenient);
            entries.push_back(NewEntry(key.keyBlob, key.comment));
            count = 1;
        } catch (const std::exception&) {
            // any failure of this format only passes it over
        }
    }
    if (count == 0 && handler.AcceptOneLineKey()) {
        handler.OnTryOneLineKey();
        TryFormat([&] {
            const CommentedKeyBlob key = ReadOneLinePublicKey(content, KeyBlobCheck::Lenient);
            entries.push_back(NewEntry(key.keyBlob, key.comment));
            count = 1;
        });
    }
    if (count == 0 && handler.AcceptHostKeyRecords()) {
        handler.OnTryHostKeyRecords();
        TryFormat([&] {
            const std::vector<HostKeyEntry> records = ReadHostKeyRecords(content);
            entries.insert(entries.end(), records.begin(), records.end());
            count += records.size();
        });
    }
    if (count == 0 && handler.AcceptHostKeyList()) {
        handler.OnTryHostKeyList();
        TryFormat([&] {
            for (const HostKeyLine& line : ReadHostKeyList(content)) {
                for (const utf8string& host : line.hostNames) {
                    HostKeyEntry entry = NewEntry(line.keyBlob, line.comment);
                    entry.host = host;
                    entries.push_back(entry);
                    ++count;
                }
            }
        });
    }
    if (count == 0 && handler.AcceptHexBlob()) {
        handler.OnTryHexBlob();
        TryFormat([&] {
            entries.push_back(NewEntry(ReadHexKeyBlob(content, KeyBlobCheck::Lenient).keyBlob, std::string()));
            count = 1;
        });
    }
    if (count == 0 && handler.AcceptRawBlob()) {
        handler.OnTryRawBlob();
        TryFormat([&] {
            entries.push_back(NewEntry(content, std::string()));
            count = 1;
        });
    }
    handler.OnImportDone(count);
    if (count == 0)
        NoFormat();
    return count;
}
