/*
 * Tries the content against a table of formats until one yields a key, which is appended to keys.
 * The options can skip a format and are told of each attempt and of the outcome.
 */
#include "ssh2/tallowin/codec/ImportedKeys.h"

#include "foundation/PublicKeyFormats.h"

namespace {

struct ImportFormat {
    KeyImportFormat format;
    CommentedKeyBlob (*read)(const CryptoPP::SecByteBlock& content);
};

// Table order is the order of the attempts.
constexpr ImportFormat ImportFormats[] = {
    {KeyImportFormat::Ssh2PublicKeyFile, ReadSsh2PublicKeyFile},
    {KeyImportFormat::OneLinePublicKey, ReadOneLinePublicKey},
    {KeyImportFormat::HexKeyBlob, ReadHexKeyBlob},
    {KeyImportFormat::RawKeyBlob, ReadRawKeyBlob},
};

ClientKey MakeKey(const CommentedKeyBlob& source)
{
    ClientKey key;
    key.SetKeyBlob(source.keyBlob);
    key.SetComment(source.comment);
    return key;
}

// The key of one format, or false when the format does not fit the content. Any failure of the
// first format moves on, of the others only a data-format failure.
bool TryFormat(const ImportFormat& format, const CryptoPP::SecByteBlock& content, std::vector<ClientKey>& keys)
{
    try {
        // The key is complete before it is appended, so a failed format leaves keys unchanged.
        keys.push_back(MakeKey(format.read(content)));
        return true;
    } catch (const CryptoPP::InvalidDataFormat&) {
        // Must precede the std::exception handler, which would otherwise catch this derived type
        // too.
        return false;
    } catch (const std::exception&) {
        if (format.format != KeyImportFormat::Ssh2PublicKeyFile)
            throw;
        return false;
    }
}

} // namespace

bool ImportedKeys::Import(const CryptoPP::SecByteBlock& content, KeyImportOptions& options)
{
    bool imported = false;
    for (const ImportFormat& format : ImportFormats) {
        if (!options.MayTry(format.format))
            continue;
        options.OnTrying(format.format);
        if ((imported = TryFormat(format, content, keys)))
            break;
    }
    // Reached with false also when the options allowed no format; the notification comes before
    // the exception.
    options.OnFinished(imported);
    if (!imported)
        throw CryptoPP::InvalidDataFormat("unrecognized or invalid import format");
    return true;
}
