// Test-only writer of connection profile images, written from the profile file's field table:
// each field is written when the fixture's format version has it. Versions are ranked by their
// place in kKnownVersions, not by the decoder's comparison.
#pragma once

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ForwardingFixture {
    bool flag = true;
    // Written high byte first, so the default appears in the image as 7F 00 00 01, which is
    // 127.0.0.1.
    uint32_t listenInterface = 0x7F000001;
    std::string listenPort = "8080";
    std::string destinationHost = "db.internal";
    std::string destinationPort = "5432";
    std::string comment = "tunnel";
};

// One entry of either kind of history. The list it is written through decides whether text or mode
// goes into the image; the other member is ignored.
struct HistoryFixture {
    std::string key;
    uint32_t sequence;
    std::u16string text; // text histories
    uint8_t mode = 0;    // mode histories
};

// Settings of one side, local or remote. The two sides are not written alike: flagC depends on a
// different version for each, and flagD is written for the remote side only.
struct SideFixture {
    std::u16string text = u"C:\\Transfers";
    bool flagA = true, flagB = true, flagC = false, flagD = false;
    uint8_t transferMode = 3;
    bool flagE = false, flagF = true, flagG = false, flagH = false;
    std::vector<HistoryFixture> textHistory = {{"k1", 7, u"first"}, {"k2", 9, u"second"}};
    std::vector<HistoryFixture> modeHistory = {{"m1", 4, u"", 2}, {"m2", 5, u"", 3}};
};

// Values that differ from the record defaults wherever a field can show it.
struct ProfileFixture {
    std::string version = "4.06a";
    std::string host = "server.example";
    uint32_t port = 2222;
    bool sspiHostAuth = true, permitDelegation = true;
    std::string userName = "alice";
    uint8_t initialMethod = 3;
    std::string password = "s3cret";
    bool storePassword = true;
    uint32_t keypairSlot = 4;
    std::string kbdiSubmethods = "pam";
    std::array<bool, 4> gss = {false, true, true, false};
    uint8_t autoReconnect = 1;
    uint32_t reconnectTimeout = 60;
    // Indexed in file order. Entries 1 and 4 are in every image; 0 needs 3.07, 2 needs 3.26, 3
    // needs 3.21 and 5 needs 3.30.
    std::array<bool, 6> optionFlags = {false, false, true, false, true, true};
    std::string terminalType = "vt100";
    std::string optionText1 = "opt1", remoteDesktopHost = "10.0.0.9", optionText2 = "opt2";
    uint32_t remoteDesktopPort = 3390;
    // In the file's order: aes256, twofish256, aes128, twofish128, blowfish, 3des, arcfour, cast128, none.
    std::array<bool, 9> cipher = {false, true, true, false, false, true, false, false, true};
    std::array<bool, 5> mac = {false, true, false, false, true};
    std::array<bool, 2> compression = {true, false};
    std::array<bool, 3> kexInFileOrder = {true, false, true}; // group14, group1, group exchange
    uint8_t hostKeyPreference = 3;
    uint32_t keepAlive = 0;
    bool keyReexchange = false;
    std::vector<ForwardingFixture> c2s = {ForwardingFixture{}};
    // Members not named here keep the defaults of ForwardingFixture, so this entry still goes to
    // db.internal, port 5432. The service name as a port needs version 3.05 or later, see
    // PortText.
    std::vector<ForwardingFixture> s2c = {ForwardingFixture{.listenInterface = 0, .listenPort = "ssh"}};
    bool socksFlag = true;
    uint32_t socksInterface = 0x0A000001;
    std::string socksPort = "1081";
    uint32_t socksAddress2 = 0x0A000002;
    bool socksFlag2 = true;
    uint32_t socksAddress3 = 0x0A000003;
    bool ftpFlag = true;
    uint32_t ftpInterface = 0x0A000004;
    std::string ftpPort = "2121", ftpText2 = "ftp2";
    SideFixture local, remote;
};

// Builds the complete image in its constructor: the version's rank is set first, then Write
// appends field after field to bytes, asking Since for those that depend on the version. Fields
// carry no tag or number, so their order in Write is the format, and moving one shifts everything
// behind it.
class ProfileImage {
public:
    // Oldest first, since the position is the rank. Any version passed to Since must be listed
    // here: for a missing one Rank gives -1, and the field would be written in every image.
    static constexpr const char* kKnownVersions[] = {"",     "3.04", "3.05", "3.07", "3.09", "3.21", "3.23",
                                                     "3.25", "3.26", "3.29", "3.30", "3.31", "3.32", "3.62",
                                                     "3.63", "3.64", "4.06a"};

    explicit ProfileImage(const ProfileFixture& f) : m_rank(Rank(f.version)) { Write(f); }

    // The version's place in kKnownVersions; -1 for any other text.
    static int Rank(const std::string& version)
    {
        const auto* end = std::end(kKnownVersions);
        // Each element is compared with a std::string, hence by content and not by pointer.
        const auto* found = std::find(std::begin(kKnownVersions), end, version);
        return found == end ? -1 : static_cast<int>(found - std::begin(kKnownVersions));
    }

    // The finished image. It contains zero bytes, so its length must come from size(), not from a
    // C string.
    std::string bytes;

private:
    // For a 3.26 fixture (rank 8), Since("3.25") compares 8 with 7 and holds, while Since("3.29")
    // compares 8 with 9 and does not.
    bool Since(const char* version) const { return m_rank >= Rank(version); }

    void Byte(unsigned v) { bytes.push_back(static_cast<char>(v)); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    // High byte first: port 2222 becomes 00 00 08 AE.
    void U32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte((v >> shift) & 0xFF);
    }
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        bytes += s;
    }
    void Utf16(const std::u16string& s)
    {
        // The prefix counts bytes, not characters, and the units go low byte first, unlike U32:
        // u"first" has the length 10 and starts with 66 00.
        U32(static_cast<uint32_t>(s.size() * 2));
        for (char16_t c : s) {
            Byte(c & 0xFF);
            Byte(c >> 8);
        }
    }
    void PortText(const std::string& s)
    {
        // Port "8080" is a length of 4 and four digits from 3.05 on, and the number 00 00 1F 90
        // before. For the older form the text must start with a number, as std::stoul throws on a
        // name such as "ssh".
        if (Since("3.05"))
            Str(s);
        else
            U32(static_cast<uint32_t>(std::stoul(s)));
    }
    void Forwardings(const std::vector<ForwardingFixture>& list)
    {
        // The count comes first, so an empty list is four zero bytes.
        U32(static_cast<uint32_t>(list.size()));
        for (const ForwardingFixture& e : list) {
            Bool(e.flag);
            U32(e.listenInterface);
            PortText(e.listenPort);
            Str(e.destinationHost);
            PortText(e.destinationPort);
            if (Since("3.62"))
                Str(e.comment);
        }
    }
    // The text argument must match the kind of list, as the entries themselves do not say which
    // member is in use.
    void History(const std::vector<HistoryFixture>& list, bool text)
    {
        U32(static_cast<uint32_t>(list.size()));
        for (const HistoryFixture& h : list) {
            Str(h.key);
            U32(h.sequence);
            if (text)
                Utf16(h.text);
            else
                Byte(h.mode);
        }
    }
    void ModeAndFlags(const SideFixture& s)
    {
        Byte(s.transferMode);
        for (bool b : {s.flagE, s.flagF, s.flagG, s.flagH})
            Bool(b);
    }

    void Write(const ProfileFixture& f)
    {
        // With an empty version the trailing space stays and is counted in the length.
        Str("Corrindel " + f.version);
        Str(f.host);
        U32(f.port);
        if (Since("3.30")) {
            Bool(f.sspiHostAuth);
            Bool(f.permitDelegation);
        }
        Str(f.userName);
        if (Since("3.30"))
            Byte(f.initialMethod);
        // An empty password is a field of length zero, not a sealed empty text.
        if (f.password.empty()) {
            Str("");
        } else {
            const CryptoPP::SecByteBlock box = SealSecret(
                CryptoPP::ConstByteArrayParameter(reinterpret_cast<const CryptoPP::byte*>(f.password.data()), f.password.size()),
                profilePasswordKey());
            Str(std::string(reinterpret_cast<const char*>(box.data()), box.size()));
        }
        Bool(f.storePassword);
        if (Since("3.30")) {
            U32(f.keypairSlot);
            Str(f.kbdiSubmethods);
        }
        if (Since("3.63"))
            for (bool b : f.gss)
                Bool(b);
        // Before 3.07 there is only an on/off byte: any nonzero autoReconnect becomes 1, and the
        // timeout and the first option flag are left out.
        if (Since("3.07")) {
            Byte(f.autoReconnect);
            U32(f.reconnectTimeout);
            Bool(f.optionFlags[0]);
        } else {
            Bool(f.autoReconnect != 0);
        }
        Bool(f.optionFlags[1]);
        if (Since("3.26"))
            Bool(f.optionFlags[2]);
        if (Since("3.21")) {
            Str(f.terminalType);
            Bool(f.optionFlags[3]);
        }
        Str(f.optionText1);
        Bool(f.optionFlags[4]);
        if (Since("3.29")) {
            Str(f.remoteDesktopHost);
            U32(f.remoteDesktopPort);
        }
        if (Since("3.26"))
            Str(f.optionText2);
        if (Since("3.30"))
            Bool(f.optionFlags[5]);
        Bool(f.cipher[0]);
        Bool(f.cipher[1]);
        // These two sit in the middle of the list, so an image before 3.07 has seven cipher flags,
        // with the fifth entry directly after the second.
        if (Since("3.07")) {
            Bool(f.cipher[2]);
            Bool(f.cipher[3]);
        }
        for (int i = 4; i < 9; ++i)
            Bool(f.cipher[i]);
        for (bool b : f.mac)
            Bool(b);
        for (bool b : f.compression)
            Bool(b);
        if (Since("3.30"))
            for (bool b : f.kexInFileOrder)
                Bool(b);
        if (Since("3.07"))
            Byte(f.hostKeyPreference);
        U32(f.keepAlive);
        if (Since("3.09"))
            Bool(f.keyReexchange);
        Forwardings(f.c2s);
        Forwardings(f.s2c);
        if (Since("3.31")) {
            Bool(f.socksFlag);
            U32(f.socksInterface);
            // Written with Str rather than PortText, because images that have this field are all
            // later than 3.05 and store ports as text.
            Str(f.socksPort);
            U32(f.socksAddress2);
        }
        if (Since("3.32")) {
            Bool(f.socksFlag2);
            U32(f.socksAddress3);
        }
        if (Since("3.21")) {
            Bool(f.ftpFlag);
            U32(f.ftpInterface);
            Str(f.ftpPort);
            Str(f.ftpText2);
        }
        // Kept apart from the second 3.23 block because the remote flagC of 3.25 lies between
        // them. In a 3.23 image the local flagC is followed directly by the remote flagD.
        if (Since("3.23"))
            Bool(f.local.flagC);
        if (Since("3.25"))
            Bool(f.remote.flagC);
        if (Since("3.23")) {
            Bool(f.remote.flagD);
            Utf16(f.local.text);
            Bool(f.local.flagA);
            Bool(f.local.flagB);
            Utf16(f.remote.text);
            Bool(f.remote.flagA);
            Bool(f.remote.flagB);
        }
        // Both sides' modes and flags come before any history; then the local lists precede the
        // remote ones, text before mode.
        if (Since("3.64")) {
            ModeAndFlags(f.local);
            ModeAndFlags(f.remote);
            History(f.local.textHistory, true);
            History(f.local.modeHistory, false);
            History(f.remote.textHistory, true);
            History(f.remote.modeHistory, false);
        }
    }

    // An unknown version has rank -1, which fails each Since test in this class, so its image gets
    // the oldest layout under the version text given.
    int m_rank;
};
