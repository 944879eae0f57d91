// The settings record of a connection profile of the graphical client, with the defaults a
// member keeps when the profile's format version predates it. Only the login and algorithm parts
// reach a connection (ProfileToParameters.h); the rest is decoded, validated and kept.
#pragma once

#include "clientcfg/AlgorithmLists.h"
#include "clientcfg/ProfileHistory.h"

#include <cryptopp/secblock.h>

#include <vector>

// Dotted text of an IPv4 address whose first octet is the most significant byte.
void Ip4AddressToText(DWORD address, ascstring& text);

// An IPv4 address with its dotted text beside it.
struct Ip4Field {
    explicit Ip4Field(DWORD value = 0) { Set(value); }
    void Set(DWORD value)
    {
        address = value;
        Ip4AddressToText(address, text);
    }
    bool operator==(const Ip4Field&) const = default;

    DWORD address;
    ascstring text;
};

inline constexpr DWORD kLoopbackAddress = 0x7F000001;

enum ProfileInitialMethod : BYTE {
    ProfileMethodNone = 0,
    ProfileMethodPassword = 1,
    ProfileMethodPublicKey = 2,
    ProfileMethodKbdi = 3,
    ProfileMethodGssApiWithMic = 4,
};

struct ProfileLoginPart {
    ProfileLoginPart(); // gssKerberos and gssNtlm from the security-package probe

    utf8string host;
    DWORD port = 22;
    bool sspiHostAuth = false;
    bool permitDelegation = false;
    utf8string userName;
    BYTE initialMethod = ProfileMethodNone; // a ProfileInitialMethod in a valid record
    CryptoPP::SecByteBlock storedPassword;  // a secret box under the profile password key; empty: none
    bool storePassword = false;
    DWORD keypairSlot = 0;
    utf8string kbdiSubmethods;
    bool gssKerberos;
    bool gssNtlm;
    bool gssMicDelegation = false;
    bool gssKeyexMethod = true;
    BYTE autoReconnect = 2;     // 0..2
    DWORD reconnectTimeout = 2; // 0..9999
};

// Options of the graphical client's terminal and Remote Desktop; kept, not interpreted.
struct ProfileOptionsPart {
    ProfileOptionsPart() { remoteDesktopHost = "127.0.0.1"; }

    bool optionFlag1 = true;
    bool optionFlag2 = true;
    bool optionFlag3 = false;
    ascstring terminalType = "xterm";
    bool optionFlag4 = true;
    utf8string optionText1;
    bool optionFlag5 = false;
    utf8string remoteDesktopHost;
    DWORD remoteDesktopPort = 3389;
    utf8string optionText2;
    bool optionFlag6 = false;
};

struct PortForwardingEntry {
    bool operator==(const PortForwardingEntry&) const = default;

    bool flag = false;
    Ip4Field listenInterface;   // 0 is every interface
    ascstring listenPort;       // decimal number or TCP service name
    utf8string destinationHost;
    ascstring destinationPort;  // decimal number or TCP service name
    utf8string comment;
};

struct SocksForwardingPart {
    bool operator==(const SocksForwardingPart&) const = default;

    bool flag = false;
    Ip4Field listenInterface{kLoopbackAddress};
    ascstring listenPort = "1080";
    Ip4Field address2;
    bool flag2 = false;
    Ip4Field address3;
};

struct FtpBridgePart {
    bool operator==(const FtpBridgePart&) const = default;

    bool flag = false;
    Ip4Field listenInterface{kLoopbackAddress};
    ascstring listenPort = "21";
    ascstring text2;
};

struct FileTransferSide {
    bool operator==(const FileTransferSide&) const = default;

    widestring text;
    bool flagA = false;
    bool flagB = false;
    bool flagC = true;
    bool flagD = true;
    BYTE transferMode = 0; // 0..5
    bool flagE = true;
    bool flagF = false;
    bool flagG = true;
    bool flagH = true;
    TextHistory textHistory;
    ModeHistory modeHistory;
};

// A value type: copies are deep, the stored password's bytes are zeroed when freed.
struct ProfileSettings : ProfileLoginPart, ProfileOptionsPart, ProfileAlgorithmPart {
    std::vector<PortForwardingEntry> c2sForwardings;
    std::vector<PortForwardingEntry> s2cForwardings;
    SocksForwardingPart socksForwarding;
    FtpBridgePart ftpBridge;
    FileTransferSide localSide;
    FileTransferSide remoteSide;
};
