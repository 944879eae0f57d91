// Field layout of a profile image: "from" is the first format version that has the field; a
// field of an older image is absent and its member keeps the record's default unless noted.
//
//   #      field                                primitive            from    note
//   2-3    host, port                           string, uint32
//   4-5    SSPI host auth, permit delegation    2 booleans           3.30
//   6      user name                            string
//   7      initial method                       byte                 3.30    absent: 1 (password)
//   8-9    stored password, store password      string, boolean              store false empties 8
//   10-11  keypair slot, kbdi submethods        uint32, string       3.30
//   12-15  GSS Kerberos, NTLM, MIC deleg., kex  4 booleans           3.63
//   16     auto reconnection                    byte                 3.07    before: boolean, true 2, false 0
//   17-18  reconnect timeout, option flag 1     uint32, boolean      3.07
//   19     option flag 2                        boolean
//   20     option flag 3                        boolean              3.26
//   21-22  terminal type, option flag 4         string, boolean      3.21
//   23-24  option text 1, option flag 5         string, boolean
//   25-26  Remote Desktop host and port         string, uint32       3.29
//   27     option text 2                        string               3.26
//   28     option flag 6                        boolean              3.30
//   29-30  cipher flags 1-2                     2 booleans
//   31-32  cipher flags 3-4                     2 booleans           3.07    absent: false, false
//   33-37  cipher flags 5-9                     5 booleans
//   38-44  MAC flags, compression flags         5 + 2 booleans
//   45-47  kex flags group14, group1, gex       3 booleans           3.30    (file order)
//   48     host-key preference                  byte                 3.07    absent: 1
//   49     keep-alive                           uint32
//   50     key re-exchange                      boolean              3.09
//   51-52  C2S and S2C forwardings              lists
//   53-56  SOCKS flag, interface, port, addr 2  bool, u32, str, u32  3.31
//   57-58  SOCKS flag 2, address 3              boolean, uint32      3.32
//   59-62  FTP bridge flag, interface, port, t2 bool, u32, str, str  3.21
//   63     local flag C                         boolean              3.23
//   64     remote flag C                        boolean              3.25
//   65     remote flag D                        boolean              3.23
//   66-71  local text, A, B; remote text, A, B  UTF-16 + 2 bools x2  3.23
//   72-81  local and remote mode, flags E-H     byte + 4 bools x2    3.64
//   82-85  local text and mode histories,       lists                3.64
//          remote text and mode histories
//
// Forwarding entry: flag (boolean), listen interface (uint32), listen port (port text),
// destination host (string), destination port (port text), from 3.62 a comment (string). A port
// text is a string from 3.05 on, before it a uint32 that becomes its decimal text.
#include "clientcfg/ProfileDecode.h"

#include "clientcfg/ProfileReader.h"

#include <string>

namespace {

class FieldReader {
public:
    FieldReader(CryptoPP::BufferedTransformation& in, const ProfileVersion& version) : m_in(in), m_version(version) {}

    bool Has(const char* from) const { return m_version.AtLeast(from); }
    BYTE Byte() { return EncDec::GetByte(m_in); }
    bool Bool() { return EncDec::GetBoolean(m_in); }
    DWORD Word32() { return EncDec::GetWord32(m_in); }
    void Text(std::string& out) { EncDec::GetString(m_in, out); }
    void Unicode(widestring& out) { EncDec::GetUnicodeString(m_in, out); }
    void Bytes(CryptoPP::SecByteBlock& out) { EncDec::GetBytes(m_in, out); }
    void GetPortText(std::string& out)
    {
        if (Has("3.05"))
            Text(out);
        else
            out = std::to_string(Word32());
    }
    void Ip4(Ip4Field& field) { field.Set(Word32()); }
    template <size_t N>
    void Flags(std::array<bool, N>& flags, size_t first, size_t count)
    {
        for (size_t i = first; i < first + count; ++i)
            flags[i] = Bool();
    }
    CryptoPP::BufferedTransformation& Source() { return m_in; }

private:
    CryptoPP::BufferedTransformation& m_in;
    const ProfileVersion& m_version;
};

void ReadLogin(FieldReader& f, ProfileSettings& r)
{
    f.Text(r.host);
    r.port = f.Word32();
    if (f.Has("3.30")) {
        r.sspiHostAuth = f.Bool();
        r.permitDelegation = f.Bool();
    }
    f.Text(r.userName);
    r.initialMethod = f.Has("3.30") ? f.Byte() : BYTE{ProfileMethodPassword};
    f.Bytes(r.storedPassword);
    r.storePassword = f.Bool();
    if (!r.storePassword)
        r.storedPassword.CleanNew(0);
    if (f.Has("3.30")) {
        r.keypairSlot = f.Word32();
        f.Text(r.kbdiSubmethods);
    }
    if (f.Has("3.63")) {
        r.gssKerberos = f.Bool();
        r.gssNtlm = f.Bool();
        r.gssMicDelegation = f.Bool();
        r.gssKeyexMethod = f.Bool();
    }
    if (f.Has("3.07")) {
        r.autoReconnect = f.Byte();
        r.reconnectTimeout = f.Word32();
    } else {
        r.autoReconnect = f.Bool() ? 2 : 0;
    }
}

void ReadOptions(FieldReader& f, ProfileSettings& r)
{
    if (f.Has("3.07"))
        r.optionFlag1 = f.Bool();
    r.optionFlag2 = f.Bool();
    if (f.Has("3.26"))
        r.optionFlag3 = f.Bool();
    if (f.Has("3.21")) {
        f.Text(r.terminalType);
        r.optionFlag4 = f.Bool();
    }
    f.Text(r.optionText1);
    r.optionFlag5 = f.Bool();
    if (f.Has("3.29")) {
        f.Text(r.remoteDesktopHost);
        r.remoteDesktopPort = f.Word32();
    }
    if (f.Has("3.26"))
        f.Text(r.optionText2);
    if (f.Has("3.30"))
        r.optionFlag6 = f.Bool();
}

void ReadAlgorithms(FieldReader& f, ProfileSettings& r)
{
    f.Flags(r.cipherFlags, 0, 2);
    if (f.Has("3.07")) {
        f.Flags(r.cipherFlags, 2, 2);
    } else {
        r.cipherFlags[2] = false;
        r.cipherFlags[3] = false;
    }
    f.Flags(r.cipherFlags, 4, 5);
    BuildCipherList(r.cipherFlags, r.cipherList);
    f.Flags(r.macFlags, 0, r.macFlags.size());
    BuildMacList(r.macFlags, r.macList);
    f.Flags(r.compressionFlags, 0, r.compressionFlags.size());
    BuildCompressionList(r.compressionFlags, r.compressionList);
    if (f.Has("3.30")) {
        r.kexFlags[0] = f.Bool(); // group 14
        r.kexFlags[2] = f.Bool(); // group 1
        r.kexFlags[1] = f.Bool(); // group exchange
        BuildKexList(r.kexFlags, r.kexList);
    }
    r.hostKeyPreference = f.Has("3.07") ? f.Byte() : 1;
    r.keepAlive = f.Word32();
    if (f.Has("3.09"))
        r.keyReexchange = f.Bool();
    BuildHostKeyList(r);
}

void ReadForwardings(FieldReader& f, std::vector<PortForwardingEntry>& list)
{
    list.clear();
    const DWORD count = f.Word32();
    for (DWORD i = 0; i < count; ++i) {
        PortForwardingEntry entry;
        entry.flag = f.Bool();
        f.Ip4(entry.listenInterface);
        f.GetPortText(entry.listenPort);
        f.Text(entry.destinationHost);
        f.GetPortText(entry.destinationPort);
        if (f.Has("3.62"))
            f.Text(entry.comment);
        list.push_back(std::move(entry));
    }
}

void ReadForwardingSections(FieldReader& f, ProfileSettings& r)
{
    ReadForwardings(f, r.c2sForwardings);
    ReadForwardings(f, r.s2cForwardings);
    if (f.Has("3.31")) {
        r.socksForwarding.flag = f.Bool();
        f.Ip4(r.socksForwarding.listenInterface);
        f.Text(r.socksForwarding.listenPort);
        f.Ip4(r.socksForwarding.address2);
    }
    if (f.Has("3.32")) {
        r.socksForwarding.flag2 = f.Bool();
        f.Ip4(r.socksForwarding.address3);
    }
    if (f.Has("3.21")) {
        r.ftpBridge.flag = f.Bool();
        f.Ip4(r.ftpBridge.listenInterface);
        f.Text(r.ftpBridge.listenPort);
        f.Text(r.ftpBridge.text2);
    }
}

void ReadSideModeAndFlags(FieldReader& f, FileTransferSide& side)
{
    side.transferMode = f.Byte();
    side.flagE = f.Bool();
    side.flagF = f.Bool();
    side.flagG = f.Bool();
    side.flagH = f.Bool();
}

void ReadFileTransferSides(FieldReader& f, ProfileSettings& r)
{
    if (f.Has("3.23"))
        r.localSide.flagC = f.Bool();
    if (f.Has("3.25"))
        r.remoteSide.flagC = f.Bool();
    if (f.Has("3.23")) {
        r.remoteSide.flagD = f.Bool();
        for (FileTransferSide* side : {&r.localSide, &r.remoteSide}) {
            f.Unicode(side->text);
            side->flagA = f.Bool();
            side->flagB = f.Bool();
        }
    }
    if (f.Has("3.64")) {
        ReadSideModeAndFlags(f, r.localSide);
        ReadSideModeAndFlags(f, r.remoteSide);
        for (FileTransferSide* side : {&r.localSide, &r.remoteSide}) {
            side->textHistory.Load(f.Source());
            side->modeHistory.Load(f.Source());
        }
    }
}

} // namespace

void DecodeProfileFields(CryptoPP::BufferedTransformation& in, const ProfileVersion& version, ProfileSettings& record)
{
    FieldReader fields(in, version);
    ReadLogin(fields, record);
    ReadOptions(fields, record);
    ReadAlgorithms(fields, record);
    ReadForwardingSections(fields, record);
    ReadFileTransferSides(fields, record);
}
