// Parsing the connection parameters group by group.
#include "dravo/startup/ClientParameterParser.h"

#include "clientcfg/CorrindelProfile.h"
#include "clientcfg/KeyImport.h"
#include "clientcfg/KeypairStore.h"
#include "clientcfg/ProfileToParameters.h"
#include "clientcfg/UserAuthMethods.h"
#include "dravo/startup/ParameterSet.h"
#include "dravo/console/MessagePrinting.h"
#include "foundation/CmdLine.h"
#include "foundation/ReadFileLimited.h"
#include "foundation/TextConversion.h"
#include "mulib/Secur32Dll.h"
#include "ssh2/sshlib/SessionAuthenticator.h"

#include <exception>
#include <string>

namespace {

using namespace ParameterGroup;

// Reads the connection switches of a CmdLine into ClientParameters and gathers errors and warnings
// in ParameterMessages. ParseClientParameters runs a ConnectionParser over the parameter groups
// and then the checks that span them. Refuse throws CmdLine::Err, which normally ends the parse as
// one error under the current group, while a keypair that cannot be loaded costs only a warning.
// Order matters: registry use and the keypair file are settled first because later groups depend
// on them, and a profile is applied before the host and the remaining switches so that these can
// write over it.
[[noreturn]] void Refuse(const std::u16string& message)
{
    // The message travels through the exception as narrow text in the ANSI code page, and Wide
    // turns what() back with the same GetACP(). Both directions have to use the same code page or
    // the text shown would be garbled.
    widestring wide;
    wide.assign(message);
    throw CmdLine::Err(ToCodePageString(wide, GetACP()));
}

widestring Wide(const char* text)
{
    cpstring narrow(text, cpstring::UpToZero, GetACP());
    return ToWideString(narrow);
}

widestring Reason(const std::exception& error) { return MakeSentence(Wide(error.what()), SentenceAll); }

ascstring ToAscii(const widestring& text)
{
    ascstring ascii;
    WideToAscii(text, ascii);
    return ascii;
}

// The leading decimal digits (0 when none), held at 65536 once beyond the port range.
uint32_t LeadingNumber(const widestring& text)
{
    // Holding the value at every step keeps it from wrapping: at most 65536 * 10 + 9 is computed,
    // which fits 32 bits. "70000" goes 7, 70, 700, 7000 and is then held at 65536, "22abc" gives
    // 22 and "abc" gives 0. Callers accept 1 to 65535, so both 0 and 65536 are refused.
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(text[i] - u'0'), 0x10000);
    return value;
}

// Only A to Z are changed, so comparing switch values does not depend on the locale.
widestring LowerAscii(const widestring& text)
{
    widestring lower(text);
    for (WCHAR& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c - u'A' + u'a');
    return lower;
}

// A secret value read from the command line, wiped when it goes.
struct WipedValue {
    widestring text;
    bool given = false;
    ~WipedValue() { text.Wipe(); }
};

// The result's given flag tells an absent switch from one with an empty value. The destructor of
// WipedValue rules out an implicit move, so a return is either built in place or copied, and each
// object wipes its own text.
WipedValue ReadSecret(CmdLine& commandLine, const char16_t* name)
{
    WipedValue value;
    value.given = commandLine.GetSwitch(name, value.text, true);
    return value;
}

// The passphrase of -keypairFile for the importer.
class FilePassphrase : public KeypairImportHandler {
public:
    explicit FilePassphrase(const widestring& passphrase) : m_passphrase(passphrase) {}
    void GetPassphraseWide(widestring& passphrase) override { WipeAndAssign(passphrase, m_passphrase); }

private:
    // Refers to the caller's text so that no further copy of the passphrase is kept here. The
    // handler must not outlive that text, which holds because it exists only during the import.
    const widestring& m_passphrase;
};

// Meant for one run over one command line. m_group follows the group being parsed so that a thrown
// error is filed under it, and m_haveFileKeypair and m_pkGiven carry the outcome of earlier steps
// to the choice of methods.
class ConnectionParser {
public:
    ConnectionParser(ClientParameters& params, CmdLine& commandLine, ParameterMessages& messages,
                     const ParseOptions& options)
        : m_params(params), m_commandLine(commandLine), m_messages(messages), m_options(options)
    {
    }

    void Run()
    {
        // The first refusal abandons all remaining groups, though values already written to the
        // parameters stay. Exceptions other than CmdLine::Err pass through to the caller.
        try {
            ParseConnectionParameters();
        } catch (const CmdLine::Err& error) {
            m_messages.AddError(m_group, Wide(error.what()));
        }
    }

private:
    void ParseConnectionParameters()
    {
        m_group = Unattended;
        // When an option is off, its switch is not looked up here and the value already in the
        // parameters stands. The later groups use that value in the same way.
        if (m_options.unattended)
            m_params.unattendedGiven = ParseYesNo(m_commandLine, u"unat", m_params.unattended);
        m_group = NoRegistry;
        if (m_options.noRegistry)
            m_params.noRegistry = m_commandLine.HasSwitch(u"noRegistry", true);
        m_params.ownKeypairs.noRegistry = m_params.noRegistry;
        m_params.ownKeypairs.unattended = m_params.unattended;
        KeypairFile();
        // Set again here because KeypairFile switches the group to Keypair.
        m_group = Connection;
        widestring value;
        if (m_options.profile && m_commandLine.GetSwitch(u"profile", value, true))
            LoadProfileParameter(value);
        // A host on the command line replaces the profile's, and a profile with a host makes the
        // parameter optional. The missing host is added as an error without throwing, so the other
        // groups are still parsed and can report their own messages.
        if (m_commandLine.GetParam(1, value, true))
            ParseHostParameter(m_params, value);
        else if (m_params.host.empty())
            m_messages.AddError(Connection, u"Missing host parameter.");
        m_params.sspiGiven = ParseYesNo(m_commandLine, u"sspi", m_params.sspiHostAuth);
        m_params.delegationGiven = ParseYesNo(m_commandLine, u"dlg", m_params.permitDelegation);
        // Tests the resulting value and not whether -sspi was given, so host authentication that
        // was already enabled in the parameters counts too.
        if (m_params.delegationGiven && !m_params.sspiHostAuth)
            m_messages.AddWarning(Connection, u"Ineffective -dlg parameter; use only when SSPI/Kerberos 5 host "
                                              u"authentication is enabled.");
        m_group = Authentication;
        Methods();
        m_group = Algorithms;
        AlgorithmLists();
        m_group = Proxy;
        ProxyParameters();
        m_group = HostKeys;
        HostKeyParameters();
    }

    void KeypairFile()
    {
        m_group = Keypair;
        // Read before -keypairFile is looked up, so that a passphrase without a file can be
        // reported.
        WipedValue passphrase = ReadSecret(m_commandLine, u"keypairPassphrase");
        widestring file;
        if (m_commandLine.GetSwitch(u"keypairFile", file, true)) {
            try {
                // The refusal thrown by a failed import is caught here and becomes a warning, so
                // parsing goes on. m_haveFileKeypair then stays false and -pk can still use the
                // store.
                ImportKeypairFile(file, passphrase.text);
            } catch (const CmdLine::Err& error) {
                m_messages.AddWarning(Keypair, Wide(error.what()));
            }
        } else if (passphrase.given)
            m_messages.AddWarning(Keypair, u"Unreferenced -keypairPassphrase parameter; use with -keypairFile "
                                           u"parameter only.");
    }

    void ImportKeypairFile(const widestring& file, const widestring& passphrase)
    {
        try {
            CryptoPP::SecByteBlock content;
            ReadWholeFileByPath(content, file, KeyFileSizeLimit, true);
            std::deque<SshKeypair> keypairs;
            FilePassphrase handler(passphrase);
            ImportKeypairs(keypairs, content, handler);
            // Only the first keypair of the file is used. It is kept for the public key method and
            // also entered under 1 in ownKeypairs, the same number Methods gives as the slot.
            m_fileKeypair = keypairs.front();
            m_haveFileKeypair = true;
            m_params.ownKeypairs.keypairs[1] = keypairs.front();
        } catch (const std::exception& error) {
            Refuse(u"Importing keypair specified with -keypairFile parameter failed: " + Reason(error));
        }
    }

    void LoadProfileParameter(const widestring& file)
    {
        try {
            CorrindelProfile profile;
            // Load may fail by throwing or by returning false, and both ways end in the catch
            // below. Nothing on the way up turns this refusal into a warning, so a bad profile
            // fails the parse.
            profile.throwOnError = true;
            if (!profile.Load(file))
                throw CorrindelProfile::Err(profile.lastError);
            ApplyProfileSettings(profile.settings, m_params);
        } catch (const std::exception& error) {
            Refuse(u"Loading profile specified with -profile parameter failed: " + Reason(error));
        }
    }

    // An imported keypair file takes the place of the store as much as -noRegistry does. The
    // answer is final only after KeypairFile has run.
    bool StoreUsable() const { return !m_params.noRegistry && !m_haveFileKeypair; }

    void Methods()
    {
        // Methods are appended in a fixed order, whatever the order of the switches: -gka, -gma,
        // the file's keypair, -pk, -pw, -kbdi.
        std::vector<SSH::UserAuthMethodPtr>& methods = m_params.methods;
        if (m_commandLine.HasSwitch(u"gka", true))
            AppendMethodCopy(methods, UserAuthMethodGssApiKeyex(true));
        // Both are read before -gma is tested so that they can be reported when it is absent.
        const bool krb = m_commandLine.HasSwitch(u"krb", true);
        const bool ntlm = m_commandLine.HasSwitch(u"ntlm", true);
        if (m_commandLine.HasSwitch(u"gma", true)) {
            Secur32Dll::ProbePackages();
            UserAuthMethodGssApiWithMic method;
            method.emptyUserName = true;
            if (Secur32Dll::KerberosAvailable)
                method.mechanisms.push_back(SSH::MechOidKerberos5());
            if (Secur32Dll::NtlmAvailable)
                method.mechanisms.push_back(SSH::MechOidNtlm());
            // True when exactly one of the two was given. That mechanism then replaces the list,
            // even if the probe did not find it. With both or neither, the available ones stay,
            // Kerberos first.
            if (krb != ntlm)
                method.mechanisms.assign(1, krb ? SSH::MechOidKerberos5() : SSH::MechOidNtlm());
            AppendMethodCopy(methods, method);
        } else if (krb || ntlm) {
            widestring text = u"Unreferenced -";
            text.append(krb && ntlm ? u"krb, and -ntlm parameters" : krb ? u"krb parameter" : u"ntlm parameter");
            text.append(u"; use with -gma parameter only.");
            m_messages.AddWarning(Authentication, text);
        }
        if (m_haveFileKeypair) {
            UserAuthMethodPublicKey method;
            method.keypair = m_fileKeypair;
            method.slot = 1;
            method.slotLabel = m_params.ownKeypairs.locationLabel;
            AppendMethodCopy(methods, method);
        }
        SlotKeypair();
        WipedValue password = ReadSecret(m_commandLine, u"pw");
        if (password.given) {
            UserAuthMethodPassword method;
            utf8string utf8;
            WideToUtf8(password.text, utf8);
            method.password.Protect(utf8);
            // The UTF-8 copy has to be wiped by hand, and only after Protect has read it. The wide
            // text is wiped when password goes out of scope.
            utf8.Wipe();
            AppendMethodCopy(methods, method);
        }
        widestring submethods;
        const bool subGiven = m_commandLine.GetSwitch(u"sub", submethods, true);
        if (m_commandLine.HasSwitch(u"kbdi", true)) {
            UserAuthMethodKbdi method;
            if (subGiven)
                method.submethods = ToUtf8String(submethods);
            AppendMethodCopy(methods, method);
        } else if (subGiven)
            m_messages.AddWarning(Authentication, u"Unreferenced -sub parameter; use with -kbdi parameter only.");
        // The profile's methods are used only when the command line chose none. m_pkGiven is
        // needed because a -pk whose keypair could not be loaded leaves the list empty, and the
        // profile must not silently step in for it.
        if (methods.empty() && !m_pkGiven && m_params.profileLoaded)
            ProfileMethods();
    }

    void SlotKeypair()
    {
        int32_t slot = 0;
        m_pkGiven = m_commandLine.GetSwitchNumber(u"pk", slot, true);
        WipedValue passphrase = ReadSecret(m_commandLine, u"pp");
        if (!m_pkGiven) {
            if (passphrase.given)
                m_messages.AddWarning(Authentication, u"Unreferenced -pp parameter; use with -pk parameter only.");
            return;
        }
        // The switch is dropped with a warning and no method is added; m_pkGiven stays true.
        if (!StoreUsable()) {
            m_messages.AddWarning(Authentication,
                                  widestring(passphrase.given ? u"Ineffective -pk, and -pp parameters"
                                                              : u"Ineffective -pk parameter")
                                      + u"; cannot be used with -noRegistry or -keypairFile parameter.");
            return;
        }
        try {
            UserAuthMethodPublicKey method;
            // A failed lookup or a failed passphrase jumps to the catch before the method is
            // appended, so a half-filled method never reaches the list.
            KeypairStore(KeypairStorePath).Get(method.keypair, static_cast<DWORD>(slot), false);
            if (passphrase.given) {
                utf8string utf8;
                WideToUtf8(passphrase.text, utf8);
                SetKeypairPassphrase(method.keypair, utf8); // kept only for a protected keypair
                utf8.Wipe();
            }
            method.slot = static_cast<DWORD>(slot);
            AppendMethodCopy(m_params.methods, method);
        } catch (const std::exception& error) {
            m_messages.AddWarning(Authentication, u"Getting keypair at slot " + Wide(std::to_string(slot).c_str())
                                                      + u" specified with -pk parameter failed: " + Reason(error));
        }
    }

    void ProfileMethods()
    {
        // An imported file keypair would already have put a method in the list and kept this
        // function from being called. False can therefore only mean -noRegistry here, which is why
        // the warning names that parameter alone.
        const bool usable = StoreUsable();
        const DWORD slot = m_params.profile.keypairSlot;
        // The callback supplies the stored keypair on request. It adds the warning itself before
        // it returns nullopt.
        AddProfileMethods(
            m_params.profile, m_params,
            [&](DWORD wanted) -> std::optional<SshKeypair> {
                if (!usable) {
                    m_messages.AddWarning(Authentication,
                                          u"Ineffective profile's initial - 'publickey' authentication method; "
                                          u"cannot be used with -noRegistry parameter.");
                    return std::nullopt;
                }
                try {
                    SshKeypair keypair;
                    KeypairStore(KeypairStorePath).Get(keypair, wanted, false);
                    return keypair;
                } catch (const std::exception& error) {
                    m_messages.AddWarning(Authentication, u"Getting keypair at slot "
                                                              + Wide(std::to_string(slot).c_str())
                                                              + u" specified by the profile failed: " + Reason(error));
                    return std::nullopt;
                }
            });
    }

    void AlgorithmLists()
    {
        // Each switch writes straight to its list through the pointer, and a list whose switch is
        // absent keeps its earlier value. The algorithm names are not checked here.
        const std::pair<const char16_t*, ascstring*> lists[] = {
            {u"encr", &m_params.cipherList},      {u"mac", &m_params.macList},
            {u"cmpr", &m_params.compressionList}, {u"dhkex", &m_params.kexList},
            {u"hkey", &m_params.hostKeyList},
        };
        widestring value;
        for (const auto& [name, list] : lists)
            if (m_commandLine.GetSwitch(name, value, true))
                *list = ToAscii(value);
        m_params.keepAliveGiven = ParseYesNo(m_commandLine, u"ka", m_params.keepAlive);
        m_params.keyReexchangeGiven = ParseYesNo(m_commandLine, u"kre", m_params.keyReexchange);
    }

    void ProxyParameters()
    {
        ProxyOverride& proxy = m_params.proxy;
        // The proxy settings count as the command line's own with -noRegistry or with any -proxy,
        // so -proxy=n is a decision too.
        proxy.commandLineProxy = m_params.noRegistry;
        const bool proxyGiven = ParseYesNo(m_commandLine, u"proxy", proxy.useProxy);
        if (proxyGiven)
            proxy.commandLineProxy = true;
        // Collects the switches given while no proxy is in use, for one joint warning. Their
        // values are not checked in that case: -proxyPort=0 without a proxy is only listed, but
        // with one it is refused.
        std::vector<widestring> ignored;
        widestring value;
        if (m_commandLine.GetSwitch(u"proxyType", value, true)) {
            if (!proxy.useProxy)
                ignored.push_back(u"proxyType");
            else {
                const widestring type = LowerAscii(value);
                if (type == widestring(u"socks4"))
                    proxy.proxyType = ProxyTypeSocks4;
                else if (type == widestring(u"socks5"))
                    proxy.proxyType = ProxyTypeSocks5;
                else if (type == widestring(u"http"))
                    proxy.proxyType = ProxyTypeHttp;
                else
                    Refuse(u"Invalid -proxyType parameter value; expecting 'SOCKS4', 'SOCKS5', or 'HTTP'.");
            }
        }
        // A proxy in use needs this switch. The refusal throws, so the port and the credentials
        // are then not read at all.
        if (m_commandLine.GetSwitch(u"proxyServer", value, true)) {
            if (proxy.useProxy)
                proxy.proxyServer = ToUtf8String(value);
            else
                ignored.push_back(u"proxyServer");
        } else if (proxy.useProxy)
            Refuse(u"Missing -proxyServer parameter.");
        if (m_commandLine.GetSwitch(u"proxyPort", value, true)) {
            const uint32_t port = LeadingNumber(value);
            if (!proxy.useProxy)
                ignored.push_back(u"proxyPort");
            else if (port < 1 || port > 0xFFFF)
                Refuse(u"Invalid -proxyPort parameter value; expecting a valid port number.");
            else
                proxy.proxyPort = static_cast<DWORD>(port);
        }
        const bool userGiven = m_commandLine.GetSwitch(u"proxyUsername", value, true);
        if (userGiven) {
            if (proxy.useProxy)
                proxy.proxyUsername = ToUtf8String(value);
            else
                ignored.push_back(u"proxyUsername");
        }
        WipedValue password = ReadSecret(m_commandLine, u"proxyPassword");
        if (password.given) {
            if (!proxy.useProxy)
                ignored.push_back(u"proxyPassword");
            else if (!userGiven)
                m_messages.AddWarning(Proxy, u"Unreferenced -proxyPassword parameter; use with -proxyUsername "
                                             u"parameter only.");
            else {
                utf8string utf8;
                WideToUtf8(password.text, utf8);
                proxy.proxyPassword.Protect(utf8);
                utf8.Wipe();
            }
        }
        if (m_commandLine.HasSwitch(u"proxyResolveLocally", true)) {
            if (proxy.useProxy)
                proxy.resolveLocally = true;
            else
                ignored.push_back(u"proxyResolveLocally");
        }
        if (!ignored.empty())
            m_messages.AddWarning(Proxy, IgnoredProxyText(ignored, proxyGiven));
    }

    static widestring IgnoredProxyText(const std::vector<widestring>& names, bool proxyGiven)
    {
        // Names are collected only while useProxy is false, so a given -proxy must have been "n".
        // For proxyType and proxyPort without -proxy the text is "Unreferenced -proxyType, and
        // -proxyPort parameters; use only with -proxy=y parameter value."
        widestring text = proxyGiven ? u"Ineffective " : u"Unreferenced ";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i != 0)
                text.append(i + 1 == names.size() ? u", and " : u", ");
            text.push_back(u'-');
            text.append(names[i]);
        }
        text.append(names.size() == 1 ? u" parameter; " : u" parameters; ");
        text.append(proxyGiven ? u"cannot be used with -proxy=n parameter value."
                               : u"use only with -proxy=y parameter value.");
        return text;
    }

    void HostKeyParameters()
    {
        HostKeyAcceptSettings& accept = m_params.hostKeyAccept;
        accept.unattended = m_params.unattended;
        accept.noRegistry = m_params.noRegistry;
        // Fingerprints are added to those already listed and passed on as typed, without a change
        // of case or a check. For the key file only the path is stored, so an unreadable file does
        // not show up here.
        widestring value;
        if (m_commandLine.GetSwitch(u"hostKeyMD5", value, true))
            accept.md5Fingerprints.push_back(ToAscii(value));
        if (m_commandLine.GetSwitch(u"hostKeyBB", value, true))
            accept.bubbleBabbles.push_back(ToAscii(value));
        if (m_commandLine.GetSwitch(u"hostKeyFile", value, true))
            accept.hostKeyFile = value;
    }

    ClientParameters& m_params;
    CmdLine& m_commandLine;
    ParameterMessages& m_messages;
    const ParseOptions& m_options;
    int32_t m_group = CommandLine;
    SshKeypair m_fileKeypair;
    bool m_haveFileKeypair = false;
    bool m_pkGiven = false;
};

} // namespace

std::vector<widestring> SecretParameterNames()
{
    // These are the names passed to ReadSecret. A new secret switch has to be added in both
    // places.
    return {u"pw", u"pp", u"keypairPassphrase", u"proxyPassword"};
}

// Returns whether the switch was given. If it was not, value is left alone, so a default or a
// profile's setting survives. "-ka=No" sets false, a bare "-ka" found by HasSwitch means yes, and
// other text is refused before value changes.
bool ParseYesNo(CmdLine& commandLine, const widestring& name, bool& value)
{
    widestring text;
    if (commandLine.GetSwitch(name, text, true)) {
        const widestring lower = LowerAscii(text);
        if (lower == widestring(u"y") || lower == widestring(u"yes"))
            value = true;
        else if (lower == widestring(u"n") || lower == widestring(u"no"))
            value = false;
        else
            Refuse(u"Invalid -" + name + u" parameter value; expecting 'y' or 'n'.");
        return true;
    }
    if (commandLine.HasSwitch(name, true)) {
        value = true;
        return true;
    }
    return false;
}

void ParseHostParameter(ClientParameters& params, const widestring& target)
{
    size_t hostStart = 0;
    // For "user@box:2222" the "@" is at 4 and the colon at 8, so the host is the 3 characters from
    // 5 and the port starts at 9. The colon is searched from the host on, so one inside the user
    // name does not end the host.
    const size_t at = target.find(u'@');
    if (at != std::u16string::npos) {
        params.userName = ToUtf8String(widestring(target, 0, at));
        hostStart = at + 1;
    }
    const size_t colon = target.find(u':', hostStart);
    const widestring host(target, hostStart, colon == std::u16string::npos ? std::u16string::npos : colon - hostStart);
    if (host.empty())
        Refuse(u"Invalid host parameter; expecting a non-empty string.");
    params.host = ToUtf8String(host);
    if (colon == std::u16string::npos)
        return;
    // Without a colon the earlier port stays. An empty port, as in "box:", reads as 0 and is
    // refused, while digits followed by other text count up to the first non-digit.
    const uint32_t port = LeadingNumber(widestring(target, colon + 1));
    if (port < 1 || port > 0xFFFF)
        Refuse(u"Invalid port value.");
    params.port = static_cast<DWORD>(port);
}

bool ParseClientParameters(ClientParameters& params, CmdLine& commandLine, ParameterMessages& messages,
                           const ParseOptions& options)
{
    ConnectionParser(params, commandLine, messages, options).Run();
    try {
        params.CheckParameters(commandLine, messages);
        // After an error some groups may not have been parsed, and their switches would wrongly be
        // reported as unreferenced. Warnings do not affect this test or the result.
        if (!messages.HasErrors())
            commandLine.CheckUnreferenced(false);
    } catch (const CmdLine::Err& error) {
        messages.AddError(CommandLine, Wide(error.what()));
    }
    return !messages.HasErrors();
}
