// A key file through the client's importers: the first byte chooses ImportKeypairs (even) or
// ImportHostKeys (odd), the rest is the file. Every imported host-key entry encodes to a record
// that decodes and encodes to the same bytes; every imported keypair's private key opens
// unless it waits for a passphrase not yet known. A refused file says why.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "clientcfg/KeyImport.h"

#include <deque>

namespace {

// Supplies one passphrase and never retries, as the command line's handler does.
class FixedPassphrase : public KeypairImportHandler {
public:
    void GetPassphraseUtf8(utf8string& passphrase) override { passphrase = "secret"; }
    bool RetryOnInvalidPassphrase() override { return false; }
};

void ImportKeypairFile(const CryptoPP::SecByteBlock& file)
{
    std::deque<SshKeypair> keypairs;
    FixedPassphrase handler;
    try {
        ImportKeypairs(keypairs, file, handler);
    } catch (const CryptoPP::InvalidDataFormat& refused) {
        fuzz::CheckReason(refused.what(), "a refused keypair file");
        return;
    } catch (const CryptoPP::InvalidArgument& refused) {  // "invalid passphrase", BER decoding errors
        fuzz::CheckReason(refused.what(), "a refused keypair file");
        return;
    }
    for (const SshKeypair& keypair : keypairs) {
        fuzz::Check(keypair.IsValid(), "an imported keypair's public key parses");
        if (!keypair.passphraseProtected || !keypair.protectedPassphrase.empty())
            fuzz::Check(keypair.CheckPrivateKey(), "an imported keypair's private key opens");
    }
}

void ImportHostKeyFile(const CryptoPP::SecByteBlock& file)
{
    std::deque<HostKeyEntry> entries;
    HostKeyImportHandler handler;
    try {
        ImportHostKeys(entries, file, handler);
    } catch (const CryptoPP::InvalidDataFormat& refused) {
        fuzz::CheckReason(refused.what(), "a refused host-key file");
        return;
    }
    for (const HostKeyEntry& entry : entries) {
        const CryptoPP::SecByteBlock record = entry.Encode();
        HostKeyEntry again;
        again.Decode(record);
        fuzz::Check(again.Encode() == record, "an imported entry's record decodes and encodes to the same bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const bool hostKeys = input.TakeByte() & 1;
    const std::string_view rest = input.TakeRest();
    const CryptoPP::SecByteBlock file(reinterpret_cast<const CryptoPP::byte*>(rest.data()), rest.size());
    if (hostKeys)
        ImportHostKeyFile(file);
    else
        ImportKeypairFile(file);
    return 0;
}
