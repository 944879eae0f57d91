// Public keys as the settings editor imports them: the first byte picks ImportedKeys::Import over
// every format, or one format's reader followed by the strict blob check; an imported key's size,
// fingerprint and bubble-babble text are computed as the editor shows them. A refused key says why.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "ssh2/tallowin/codec/ImportedKeys.h"
#include "foundation/PublicKeyFormats.h"

#include <cryptopp/cryptlib.h>

#include <iterator>

namespace {

using FormatReader = CommentedKeyBlob (*)(const CryptoPP::SecByteBlock&);
const FormatReader kReaders[] = {ReadSsh2PublicKeyFile, ReadOneLinePublicKey, ReadHexKeyBlob, ReadRawKeyBlob};

void Show(const SshPublicKey& key)
{
    key.GetSizeInBits();
    key.GetMd5Fingerprint();
    key.GetBubbleBabble();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const size_t choice = input.TakeChoice(std::size(kReaders) + 1);
    const std::string_view bytes = input.TakeRest();
    const CryptoPP::SecByteBlock content(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    try {
        if (choice == std::size(kReaders)) {
            ImportedKeys imported;
            KeyImportOptions options;
            fuzz::Check(imported.Import(content, options) && imported.keys.size() == 1, "an import gives one key");
            Show(imported.keys.front());
        } else {
            const CommentedKeyBlob read = kReaders[choice](content);
            ParseKeyBlob(read.keyBlob, KeyBlobCheck::Strict);
            ClientKey::KeyData data(read.keyBlob);
            data.comment = read.comment;
            Show(ClientKey(data));
        }
    } catch (const CryptoPP::InvalidDataFormat& refused) {
        fuzz::CheckReason(refused.what(), "a refused key");
    }
    return 0;
}
