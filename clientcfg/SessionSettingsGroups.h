// The three settings groups that the SFTP client's session manager copies from the client
// parameters when it is created: the command-line proxy, the host keys accepted besides the
// registry store, and the keypairs offered besides the registry store.
#pragma once

#include "clientcfg/HostKeyEntry.h"
#include "clientcfg/ProtectedSecret.h"
#include "clientcfg/ProxySettingsRecord.h"
#include "clientcfg/SshKeypair.h"

#include "foundation/TextClasses.h"

#include <cryptopp/secblock.h>

#include <map>
#include <vector>

struct HostKeyAcceptSettings {
    bool unattended = false;                     // -unat
    bool noRegistry = false;                     // -noRegistry
    std::vector<ascstring> md5Fingerprints;      // each -hostKeyMD5, in command-line order
    std::vector<ascstring> bubbleBabbles;        // each -hostKeyBB, in command-line order
    std::vector<CryptoPP::SecByteBlock> keyBlobs; // keys trusted for every host
    std::vector<HostKeyEntry> hostKeyEntries;    // keys trusted for their host, port and algorithm
    widestring hostKeyFile;                      // -hostKeyFile; empty when not given
};

// With commandLineProxy set the registry proxy settings are not used at all.
struct ProxyOverride {
    bool commandLineProxy = false; // -proxy given, or -noRegistry
    bool useProxy = false;         // the value of -proxy
    DWORD proxyType = ProxyTypeSocks4;
    utf8string proxyServer;
    DWORD proxyPort = 1080;
    utf8string proxyUsername;
    ProtectedSecret proxyPassword; // held only encrypted
    bool resolveLocally = false;
};

struct OwnKeypairSettings {
    bool unattended = false; // copy of -unat
    bool noRegistry = false; // copy of -noRegistry
    std::map<DWORD, SshKeypair> keypairs; // the -keypairFile keypair under slot 1
    ascstring locationLabel = "position";
};
