// What the help pages say: usage fragments, parameters with value forms and help texts, examples
// and return codes, in page order.
#include "dravo/startup/ParameterRegistration.h"

namespace {

using namespace ParameterGroup;

// Holds the fixed text of the help pages and loads it into a ParameterSet. BuildCommonUsage adds
// the synopsis fragments and RegisterCommonParameters the matching help entries; both take the
// same three flags, and equal values keep the synopsis and the parameter list in agreement.
// RegisterClientParameters calls these two first and then adds the program's own entries, an order
// that matters because a name registered again replaces the earlier entry. The tables are
// constant, so the set passed in holds all the state.
struct Entry {
    int32_t group;
    const char16_t* name;
    // A non-empty form is printed after an equals sign, and a '|' in it separates alternatives, as
    // in y|n.
    const char16_t* valueForm; // empty for a flag
    // Carries no indent or final line break of its own; AppendParameterEntry puts both around it.
    const char16_t* help;
};

// Shown for -unat when only the common parameters are registered. RegisterClientParameters later
// registers the same name with the text in ProgramEntries, which takes its place.
constexpr const char16_t* UnattendedCommonHelp =
    u"Use unattended mode to prevent any user interaction by the SSH session - in particular, host key "
    u"verification and user authentication. Disabled by default.";

// Before and after -unat, which is optional; -profile (optional) is the first entry.
const Entry BeforeUnattended[] = {
    {Connection, u"profile", u"file",
     u"Load connect parameters from the specified Corrindel profile. Server host, port, username, initial "
     u"authentication method, algorithms, keep alive and re-exchange settings are loaded. If a command line "
     u"parameter is additionally specified for any of these, it overrides the corresponding profile setting."},
    {Connection, u"sspi", u"y|n",
     u"SSPI/Kerberos 5 host authentication - disabled by default, but can also be disabled explicitly to "
     u"override profile setting."},
    {Connection, u"dlg", u"y|n",
     u"Permit access delegation - disabled by default, but can also be disabled explicitly to override profile "
     u"setting. For use only with SSPI/Kerberos 5 host authentication."},
    {Authentication, u"gka", u"",
     u"Log in using the gssapi-keyex method. Available only when SSPI/Kerberos 5 host authentication has been "
     u"performed. Can also be combined with other authentication methods, in which case gssapi-keyex is "
     u"attempted first."},
    {Authentication, u"gma", u"",
     u"Log in using the gssapi-with-mic method. Can also be combined with other authentication methods, in which "
     u"case gssapi-with-mic is attempted after gssapi-keyex."},
    {Authentication, u"krb", u"", u"Use gssapi-with-mic with the Kerberos 5 mechanism only."},
    {Authentication, u"ntlm", u"", u"Use gssapi-with-mic with the NTLM mechanism only."},
    {Authentication, u"pk", u"slot",
     u"Log in using the publickey method, with the keypair at the specified slot. Can also be combined with other "
     u"authentication methods, in which case publickey is attempted after gssapi-with-mic."},
    {Authentication, u"pp", u"passphrase", u"A passphrase for the keypair specified with -pk."},
    {Authentication, u"pw", u"password",
     u"Log in with the specified password. Can also be combined with other authentication methods, in which case "
     u"the password is attempted after the publickey method."},
    {Authentication, u"kbdi", u"",
     u"Log in with the keyboard-interactive method. Can also be combined with other authentication methods, in "
     u"which case the keyboard-interactive method is attempted last."},
    {Authentication, u"sub", u"submethods", u"Optional submethods for keyboard-interactive."},
    {Algorithms, u"encr", u"list",
     u"Comma-separated priority list of session encryption algorithms. If not specified, the following algorithm "
     u"list is assumed: aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,"
     u"arcfour,cast128-cbc."},
    {Algorithms, u"mac", u"list",
     u"Comma-separated priority list of session MAC algorithms. If not specified, the following algorithm list is "
     u"assumed: hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96."},
    {Algorithms, u"cmpr", u"list",
     u"Comma-separated priority list of session compression algorithms. If not specified, the following "
     u"algorithm list is assumed: none."},
    {Algorithms, u"dhkex", u"list",
     u"Comma-separated priority list of DH key exchange algorithms. If not specified, the following algorithm "
     u"list is assumed: diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1, "
     u"plus any GSSAPI key exchange methods if -sspi was specified."},
    {Algorithms, u"hkey", u"list",
     u"Comma-separated priority list of host key algorithms. If not specified, the following algorithm list is "
     u"assumed: ssh-dss,ssh-rsa."},
    {Algorithms, u"ka", u"y|n",
     u"Keep-alive / broken session detection - enabled by default, but can also be enabled explicitly to "
     u"override profile."},
    {Algorithms, u"kre", u"y|n",
     u"Key re-exchange - enabled by default, but can also be enabled explicitly to override profile."},
};

// Stands apart from the two tables so that RegisterCommonParameters can leave it out when
// withNoRegistry is false.
const Entry NoRegistryEntry = {
    NoRegistry, u"noRegistry", u"",
    u"Do not load settings from or store them to Windows registry. Use of global client proxy settings, host key "
    u"database, and user keypair database is prevented."};

// Registered whatever the three flags say, so an entry that depends on a flag does not belong
// here.
const Entry AfterNoRegistry[] = {
    {Proxy, u"proxy", u"y|n", u"Use a proxy server, overrides global client proxy settings."},
    {Proxy, u"proxyType", u"type",
     u"The type of proxy server to use. 'SOCKS4', 'SOCK5', and 'HTTP' proxy types are supported. 'SOCKS4' is set "
     u"by default."},
    {Proxy, u"proxyServer", u"server", u"The IP address or DNS name of the proxy server."},
    {Proxy, u"proxyPort", u"port", u"The proxy server port, 1080 by default."},
    {Proxy, u"proxyUsername", u"username", u"The proxy server username (SOCKS5 and HTTP only)."},
    {Proxy, u"proxyPassword", u"password", u"The proxy server password (SOCKS5 and HTTP only)."},
    {Proxy, u"proxyResolveLocally", u"",
     u"Resolve a DNS name locally before passing it to the proxy when this flag is used."},
    {HostKeys, u"hostKeyMD5", u"MD5-fingerprint",
     u"A MD5 fingerprint of the host key to accept, used additionally to global client host key database"},
    {HostKeys, u"hostKeyBB", u"Bubble-Babble",
     u"A Bubble-Babble of the host key to accept, used additionally to global client host key database"},
    {HostKeys, u"hostKeyFile", u"file",
     u"A file containing host keys to accept, used additionally to global client host key database"},
    {Keypair, u"keypairFile", u"file",
     u"A file containing a private key for authentication; overrides keys in global client user keypair "
     u"database."},
    {Keypair, u"keypairPassphrase", u"passphrase",
     u"Provide a passphrase for the keypair specified with the -keypairFile parameter. Passphrase must always be "
     u"present when an OpenSSH encoded and passphrase protected keypair is specified."},
};

// The first row repeats -unat, which RegisterCommonParameters has already added. RegisterParameter
// drops the earlier entry by name, so the page lists -unat once, with this text that ties the
// default to -cmd and -cmdFile.
const Entry ProgramEntries[] = {
    {Unattended, u"unat", u"y|n",
     u"Use unattended mode to prevent any user interaction by the SSH session - in particular, host key "
     u"verification and user authentication. Unattended mode is used by default only with the -cmd or -cmdFile "
     u"parameters"},
    {Program, u"cmd", u"commands",
     u"Establish the session, run semicolon-separated SFTP commands, and exit. There is no prompt for additional "
     u"user input. All occurences of '\"' that are part of the parameter value must be replaced with '\\\"', "
     u"e.g. \"-cmd=get \\\"file name.txt\\\"\". See also Return Codes."},
    {Program, u"cmdFile", u"file",
     u"Like -cmd but load commands from the specified textual file, one per line. In the file, there is no need "
     u"for escaping the quote character as is necessary with -cmd. The file will be interpreted as Unicode or "
     u"UTF-8 if the respective BOM marker is present. Otherwise, the ANSI code page will be used. Empty lines and "
     u"lines containing only whitespace are ignored."},
    {Program, u"ce", u"",
     u"Continue on error: if multiple commands are specified using the -cmd or -cmdFile parameter and one fails, "
     u"continue with subsequent commands. By default, execution will stop at the first failed command. The "
     u"return code for the first failed command is returned in all cases, or 0 if all commands succeed."},
    {Program, u"bg", u"", u"Start downloads and uploads in background by default."},
};

// BuildExamplesText puts two spaces before the first line of a description only. Text after a line
// break inside a description therefore carries its own spaces: four for the listed commands, two
// for the prose that follows them.
const std::pair<const char16_t*, const char16_t*> Examples[] = {
    {u"dravo myserver",
     u"Logs into 'myserver' with the account name of the current Windows user as the username. Will prompt to "
     u"choose an authentication method when connected."},
    {u"dravo someuser@myserver",
     u"Logs into 'myserver' as 'someuser'; will prompt to choose an authentication method when connected."},
    {u"dravo someuser@myserver:9222 -bg",
     u"Logs into 'myserver' on port 9222 as 'someuser'. Transfers will be started in background by default, i.e. "
     u"if you execute \"get x.txt\", this will be treated as \"get x.txt -bg\". Transfers can still be started in "
     u"foreground using the '-fg' flag, e.g. \"get x.txt -fg\". See \"help get\", \"help put\"."},
    {u"dravo myusername@myserver -pw=zqvbrnlkot -cmd=\"cd /temp; get *; put \\\"a b c\\\"\"",
     u"With these parameters, dravo will log into 'myserver' as 'myusername' with password 'zqvbrnlkot', and it "
     u"will proceed to execute commands as follows:\n    cd /temp\n    get *\n    put \"a b c\"\n  Each of these "
     u"commands is executed in order; if one fails (e.g. if the /temp directory does not exist), the rest will "
     u"not be executed."},
    {u"dravo myusername@myserver -pk=1 -ce -cmd=\"cd /temp; get *; put x.txt\"",
     u"This is a similar example to the one above, but the additional -ce parameter will cause execution to "
     u"continue even if an error occurs, and the -pk=1 parameter will cause the public key in slot 1 to be used "
     u"instead of a plain password."},
};

// Codes are strings, which lets the last row be an ellipsis. The rows from 1000 show the pattern
// for failed commands: command n gives 999 + n, so the first gives 1000 and the second 1001.
// BuildReturnCodesText pads to the longest code, so a longer one here moves the whole column.
const std::pair<const char16_t*, const char16_t*> ReturnCodes[] = {
    {u"0", u"Success"},
    {u"1", u"Unknown error"},
    {u"2", u"Usage error"},
    {u"100", u"SSH session failure"},
    {u"101", u"SSH connection failure"},
    {u"102", u"SSH host identification failure"},
    {u"103", u"SSH user identification failure"},
    {u"200", u"SFTP session failure"},
    {u"201", u"SFTP channel failure"},
    {u"202", u"SFTP request rejected"},
    {u"203", u"SFTP initialization failure"},
    {u"204", u"SFTP protocol failure"},
    {u"205", u"SFTP session closed by server"},
    {u"1000", u"Failed -cmd command #1"},
    {u"1001", u"Failed -cmd command #2"},
    {u"...", u"..."},
};

// A row with an empty valueForm ends up the same as one added through RegisterFlagParameter.
void Register(ParameterSet& set, const Entry& entry)
{
    set.RegisterParameter(entry.group, entry.name, entry.valueForm, entry.help);
}

} // namespace

// Builds the synopsis from fragments: AddUsageLine joins those of one group with a space, so each
// group becomes one line. With withProfile false, Connection reads [username@]host[:port]
// [-sspi=y|n] [-dlg=y|n]. The order of calls is the order within the line, and a second call on
// the same set would repeat the fragments.
void BuildCommonUsage(ParameterSet& set, bool withProfile, bool withUnattended, bool withNoRegistry)
{
    // The spaces around OR matter: BuildUsageText searches for the word with a space on either
    // side to show it in the normal colour instead of the heading colour.
    set.AddUsageLine(Connection, withProfile ? u"[username@]host[:port] OR -profile=file" : u"[username@]host[:port]");
    set.AddUsageLine(Connection, u"[-sspi=y|n]");
    set.AddUsageLine(Connection, u"[-dlg=y|n]");
    // Nested brackets show dependence: -krb and -ntlm belong to -gma, -pp to -pk and -sub to
    // -kbdi.
    for (const char16_t* fragment :
         {u"[-gka]", u"[-gma [-krb OR -ntlm]]", u"[-pk=slot [-pp=passphrase]]", u"[-pw=password]",
          u"[-kbdi [-sub=submethods]]"})
        set.AddUsageLine(Authentication, fragment);
    // These share one group, so they form a single line of the usage text, not seven.
    for (const char16_t* fragment : {u"[-encr=list]", u"[-mac=list]", u"[-cmpr=list]", u"[-dhkex=list]",
                                     u"[-hkey=list]", u"[-ka=y|n]", u"[-kre=y|n]"})
        set.AddUsageLine(Algorithms, fragment);
    // With the flag false the group gets no fragment here, so it has no line in the usage text
    // unless a caller adds one.
    if (withUnattended)
        set.AddUsageLine(Unattended, u"[-unat=y|n]");
    if (withNoRegistry)
        set.AddUsageLine(NoRegistry, u"[-noRegistry]");
    // Passed as one fragment because the brackets span several switches. Inside the outer pair
    // -proxyServer has no brackets of its own, which marks it as required with -proxy, while
    // -proxyPassword is nested under -proxyUsername.
    set.AddUsageLine(Proxy, u"[-proxy=y|n [-proxyType=type] -proxyServer=server [-proxyPort=port] "
                            u"[-proxyUsername=username [-proxyPassword=password]] [-proxyResolveLocally]]");
    for (const char16_t* fragment : {u"[-hostKeyMD5=MD5-fingerprint]", u"[-hostKeyBB=Bubble-Babble]",
                                     u"[-hostKeyFile=file]"})
        set.AddUsageLine(HostKeys, fragment);
    // The passphrase is nested because it applies to the file named by -keypairFile.
    set.AddUsageLine(Keypair, u"[-keypairFile=file [-keypairPassphrase=passphrase]]");
}

// Registers the first table, then the optional -unat and -noRegistry, then the second table. Pass
// the flags given to BuildCommonUsage, or a switch gets help without a usage fragment or the
// reverse. Repeating the call adds no duplicates, since RegisterParameter replaces by name.
void RegisterCommonParameters(ParameterSet& set, bool withProfile, bool withUnattended, bool withNoRegistry)
{
    // The string_view makes != compare characters; two plain pointers would be compared by
    // address. Only -profile is filtered here.
    for (const Entry& entry : BeforeUnattended)
        if (withProfile || std::u16string_view(entry.name) != u"profile")
            Register(set, entry);
    // The name must stay equal to the one in ProgramEntries, or the replacement would not happen
    // and both texts would be listed.
    if (withUnattended)
        set.RegisterParameter(Unattended, u"unat", u"y|n", UnattendedCommonHelp);
    if (withNoRegistry)
        Register(set, NoRegistryEntry);
    for (const Entry& entry : AfterNoRegistry)
        Register(set, entry);
}

// Call it once per set: a second call replaces the parameters with equal ones, but usage
// fragments, examples and return codes have no such check and would appear twice.
void RegisterClientParameters(ParameterSet& set)
{
    // The flags here and in the next call must stay the same for usage and help to cover the same
    // switches.
    BuildCommonUsage(set, true, true, true);
    RegisterCommonParameters(set, true, true, true);
    // -ce is nested with both command forms because it governs what happens after one of their
    // commands fails.
    set.AddUsageLine(Program, u"[-cmd=commands OR -cmdFile=file [-ce]]");
    set.AddUsageLine(Program, u"[-bg]");
    // Has to follow RegisterCommonParameters: in the reverse order the common text for -unat would
    // replace the program's.
    for (const Entry& entry : ProgramEntries)
        Register(set, entry);
    // The last example refers to "the one above", so the table order, which AddExample keeps, is
    // part of the text.
    for (const auto& [commandLine, description] : Examples)
        set.AddExample(commandLine, description);
    // Appending in table order keeps the ellipsis row at the end.
    for (const auto& [code, description] : ReturnCodes)
        set.AddReturnCode(code, description);
}
