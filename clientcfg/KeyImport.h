// The key importers: ImportKeypairs makes user keypairs from a keypair file, ImportHostKeys trusted
// host-key entries from a host-key file. Each tries its formats in a fixed order and keeps the first
// that yields a key; a format failing with CryptoPP::InvalidDataFormat is passed over. The caller's
// handler may switch formats off, is told each format before it is tried and the count at the end,
// and supplies passphrases. The importers append to the caller's list and never touch the stores.
// No format yielding a key: CryptoPP::InvalidDataFormat "unrecognized or invalid import format".
#pragma once

#include "clientcfg/HostKeyEntry.h"
#include "clientcfg/SshKeypair.h"
#include "foundation/TextClasses.h"

#include <cryptopp/secblock.h>

#include <deque>

class KeypairImportHandler {
public:
    virtual ~KeypairImportHandler() = default;

    // Calls GetPassphraseUtf8, keeps its bytes as the cached passphrase and returns a copy.
    virtual CryptoPP::SecByteBlock GetPassphraseBytes();
    // Whether the PEM reader asks again after a rejected passphrase; yes.
    virtual bool RetryOnInvalidPassphrase() { return true; }
    // The passphrase chain: a handler overrides one level. ANSI: empty; wide: the ANSI text
    // converted; UTF-8: the wide text converted. Every temporary is wiped.
    virtual void GetPassphraseAnsi(cpstring& passphrase);
    virtual void GetPassphraseWide(widestring& passphrase);
    virtual void GetPassphraseUtf8(utf8string& passphrase);
    virtual bool AcceptKeypairRecord() { return true; }
    virtual bool AcceptPem() { return true; }
    virtual void OnTryKeypairRecord() {}
    virtual void OnTryPem() {}
    virtual void OnImportDone(size_t /*count*/) {}

    utf8string CopyCachedPassphrase() const;
    void ClearCachedPassphrase() { m_cachedPassphrase.CleanNew(0); }

private:
    CryptoPP::SecByteBlock m_cachedPassphrase;
};

class HostKeyImportHandler {
public:
    virtual ~HostKeyImportHandler() = default;

    virtual bool AcceptSsh2File() { return true; }
    virtual bool AcceptOneLineKey() { return true; }
    virtual bool AcceptHostKeyRecords() { return true; }
    virtual bool AcceptHostKeyList() { return true; }
    virtual bool AcceptHexBlob() { return true; }
    virtual bool AcceptRawBlob() { return true; }
    virtual void OnTrySsh2File() {}
    virtual void OnTryOneLineKey() {}
    virtual void OnTryHostKeyRecords() {}
    virtual void OnTryHostKeyList() {}
    virtual void OnTryHexBlob() {}
    virtual void OnTryRawBlob() {}
    virtual void OnImportDone(size_t /*count*/) {}
};

// Formats in order: keypair record, PEM private key (which keeps the passphrase that decrypted it).
size_t ImportKeypairs(std::deque<SshKeypair>& keypairs, const CryptoPP::SecByteBlock& content,
                      KeypairImportHandler& handler);
// Formats in order: SSH2 public key file, one-line key, host-key record sequence, host-key list, hex
// blob, raw blob. Only records and lists carry host names; other entries have none and port 22.
size_t ImportHostKeys(std::deque<HostKeyEntry>& entries, const CryptoPP::SecByteBlock& content,
                      HostKeyImportHandler& handler);

// Hands a wiped copy of the text to SshKeypair::SetPassphrase and returns its result.
bool SetKeypairPassphrase(SshKeypair& keypair, const utf8string& passphrase);
