/*
 * Fetches a passphrase through a chain of virtual calls, from bytes to UTF-8 to wide to ANSI text,
 * and converts the answer on the way back. Overriding one level cuts off those below it.
 */
#include "clientcfg/KeyImport.h"

#include "foundation/TextConversion.h"

CryptoPP::SecByteBlock KeypairImportHandler::GetPassphraseBytes()
{
    utf8string passphrase;
    GetPassphraseUtf8(passphrase);
    // Each attempt replaces the one before, so after a successful decryption the cache holds the
    // passphrase that worked.
    m_cachedPassphrase.Assign(reinterpret_cast<const CryptoPP::byte*>(passphrase.data()), passphrase.size());
    passphrase.Wipe();
    return m_cachedPassphrase;
}

void KeypairImportHandler::GetPassphraseAnsi(cpstring& /*passphrase*/) {}

void KeypairImportHandler::GetPassphraseWide(widestring& passphrase)
{
    cpstring ansi(GetACP());
    GetPassphraseAnsi(ansi);
    CodePageToWide(ansi, passphrase);
    ansi.Wipe();
}

void KeypairImportHandler::GetPassphraseUtf8(utf8string& passphrase)
{
    widestring wide;
    GetPassphraseWide(wide);
    WideToUtf8(wide, passphrase);
    wide.Wipe();
}

// The caller has to wipe the returned copy.
utf8string KeypairImportHandler::CopyCachedPassphrase() const
{
    utf8string passphrase;
    passphrase.assign(reinterpret_cast<const char*>(m_cachedPassphrase.data()), m_cachedPassphrase.size());
    return passphrase;
}
