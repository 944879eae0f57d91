/*
 * Turns key files of unknown format into keypairs or trusted host-key entries by trying one reader
 * after another. A reader shows that the bytes are not in its format by raising InvalidDataFormat
 * or by returning no entries, and the next accepted format gets its turn. ImportHostKeys walks the
 * table HostKeyFormats, while ImportKeypairs has its two formats written out and wraps each in
 * TryFormat. Keys reach the caller's list only after their format has been read whole.
 */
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
    // Any other exception, such as InvalidArgument for a rejected passphrase, passes through and
    // ends the import.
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
    // The time in the record gives way to the time of the import.
    entry.addedTime = DateTime::Now(true);
    return entry;
}

// The bytes as SSH strings, each one host-key record, decoded as a whole or not at all; on a
// data-format error, the bytes as one single record.
std::vector<HostKeyEntry> ReadHostKeyRecords(const CryptoPP::SecByteBlock& content)
{
    // Each record follows its four-byte length, so records of 120 and 90 bytes make 4 + 120 + 4 +
    // 90 = 218 bytes. If a later one fails, those already decoded are dropped with the vector.
    // Empty content gives no entries and no error, and the importer goes on to the next format.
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

std::vector<HostKeyEntry> ReadSsh2File(const CryptoPP::SecByteBlock& content)
{
    const CommentedKeyBlob key = ReadSsh2PublicKeyFile(content, KeyBlobCheck::Lenient);
    return {NewEntry(key.keyBlob, key.comment)};
}

std::vector<HostKeyEntry> ReadOneLineKey(const CryptoPP::SecByteBlock& content)
{
    const CommentedKeyBlob key = ReadOneLinePublicKey(content, KeyBlobCheck::Lenient);
    return {NewEntry(key.keyBlob, key.comment)};
}

// One entry per host name of every line, in file order; none for a list without host names.
std::vector<HostKeyEntry> ReadListEntries(const CryptoPP::SecByteBlock& content)
{
    std::vector<HostKeyEntry> entries;
    for (const HostKeyLine& line : ReadHostKeyList(content)) {
        for (const utf8string& host : line.hostNames) {
            entries.push_back(NewEntry(line.keyBlob, line.comment));
            entries.back().host = host;
        }
    }
    return entries;
}

std::vector<HostKeyEntry> ReadHexBlob(const CryptoPP::SecByteBlock& content)
{
    return {NewEntry(ReadHexKeyBlob(content, KeyBlobCheck::Lenient).keyBlob, std::string())};
}

std::vector<HostKeyEntry> ReadRawBlob(const CryptoPP::SecByteBlock& content)
{
    // The bytes go in as they are; SetKeyBlob, called by NewEntry, is what checks them.
    return {NewEntry(content, std::string())};
}

// Calls through these member pointers are virtual, so a handler's overrides are the ones that run.
struct HostKeyFormat {
    bool (HostKeyImportHandler::*accept)();
    void (HostKeyImportHandler::*onTry)();
    std::vector<HostKeyEntry> (*read)(const CryptoPP::SecByteBlock& content);
    bool anyFailurePassesOver;  // not only a data-format error
};

// In the order they are tried.
const HostKeyFormat HostKeyFormats[] = {
    {&HostKeyImportHandler::AcceptSsh2File, &HostKeyImportHandler::OnTrySsh2File, ReadSsh2File, true},
    {&HostKeyImportHandler::AcceptOneLineKey, &HostKeyImportHandler::OnTryOneLineKey, ReadOneLineKey, false},
    {&HostKeyImportHandler::AcceptHostKeyRecords, &HostKeyImportHandler::OnTryHostKeyRecords, ReadHostKeyRecords, false},
    {&HostKeyImportHandler::AcceptHostKeyList, &HostKeyImportHandler::OnTryHostKeyList, ReadListEntries, false},
    {&HostKeyImportHandler::AcceptHexBlob, &HostKeyImportHandler::OnTryHexBlob, ReadHexBlob, false},
    {&HostKeyImportHandler::AcceptRawBlob, &HostKeyImportHandler::OnTryRawBlob, ReadRawBlob, false},
};

} // namespace

bool SetKeypairPassphrase(SshKeypair& keypair, const utf8string& passphrase)
{
    // Only this copy is wiped; the caller's own text stays as it is and remains the caller's to
    // wipe.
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
    // Clears what an earlier import may have left, so that after a plain PEM file, which asks for
    // no passphrase, the cache is empty and passphraseProtected becomes false.
    handler.ClearCachedPassphrase();
    if (count == 0 && handler.AcceptPem()) {
        handler.OnTryPem();
        TryFormat([&] {
            const DerPrivateKey key = ReadPemPrivateKey(content, handler);
            SshKeypair keypair;
            utf8string passphrase = handler.CopyCachedPassphrase();
            // The flag and the passphrase are in place before SetPrivateKey gets the DER bytes,
            // because the private key is kept in a secret box under that passphrase.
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
    for (const HostKeyFormat& format : HostKeyFormats) {
        // Once a format has yielded entries, the handler is neither asked nor told about the
        // remaining ones.
        if (count != 0 || !(handler.*format.accept)())
            continue;
        (handler.*format.onTry)();
        // InvalidDataFormat has to be caught before its base std::exception; the other way round,
        // formats without anyFailurePassesOver would throw it on instead of giving way to the next
        // format.
        try {
            const std::vector<HostKeyEntry> read = format.read(content);
            entries.insert(entries.end(), read.begin(), read.end());
            count += read.size();
        } catch (const CryptoPP::InvalidDataFormat&) {
        } catch (const std::exception&) {
            if (!format.anyFailurePassesOver)
                throw;
        }
    }
    // The handler hears the count even when it is zero, before the exception is raised.
    handler.OnImportDone(count);
    if (count == 0)
        NoFormat();
    return count;
}
