// dravo's help pages as its documentation builds them: the usage lines, parameters, examples and
// return codes word for word, joined into pages, word-wrapped to the 80 columns of redirected
// output with the documented rule, and as they reach a file (CR LF line ends, a break after 80
// characters). Kept apart from the program's own tables, so a wrong text or a wrong wrap shows.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace documentedhelp {

inline constexpr size_t kWidth = 80;

// The documented word wrap of a text starting at column 0: words move whole to the next line after
// `indent` blanks, or are left to the console's own wrapping (long words with no indent), or cut at
// the edge (long words with an indent). A line it breaks ends without a blank.
inline std::string Wrapped(const std::string& text, size_t indent)
{
    const size_t W = kWidth;
    if (indent >= W)
        indent = 0;
    std::string out;
    size_t x = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of(" \n", at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const char separator = end == std::string::npos ? '\0' : text[end];
        at = end == std::string::npos ? text.size() : end + 1;
        if (word.size() <= W - x) {
            out += word;
            x += word.size();
        } else if (word.size() < (W - indent) * 40 / 100) {
            out.erase(out.find_last_not_of(' ') + 1);
            out += "\n" + std::string(indent, ' ') + word;
            x = indent + word.size();
        } else if (indent == 0) {
            out += word;
            x = (x + word.size()) % W;
        } else {
            for (std::string rest = word; !rest.empty();) {
                if (rest.size() <= W - x) {
                    out += rest;
                    x += rest.size();
                    rest.clear();
                } else {
                    out += rest.substr(0, W - x) + std::string(indent, ' ');
                    rest.erase(0, W - x);
                    x = indent;
                }
            }
        }
        if (separator == '\0')
            continue;
        if (x >= W)
            x = 0;
        if (separator == '\n') {
            if (!(x == 0 && !word.empty()))
                out += '\n';
            x = 0;
        } else if (x == 0 && !word.empty()) {
            out += std::string(indent, ' ');
            x = indent;
        } else if (++x == W) {
            out += "\n" + std::string(indent, ' ');
            x = indent;
        } else {
            out += ' ';
        }
    }
    return out;
}

// The text as it reaches a file: a line breaks after every 80 characters, and lines end with LF.
inline std::string InFile(const std::string& text)
{
    std::string out;
    size_t column = 0;
    for (const char c : text) {
        out += c;
        if (c == '\n')
            column = 0;
        else if (++column == kWidth) {
            out += '\n';
            column = 0;
        }
    }
    return out;
}

struct Parameter {
    const char* name;
    const char* valueForm;
    const char* help;
};

inline const std::vector<Parameter>& Parameters()
{
    static const std::vector<Parameter> parameters = {
        {"profile", "file",
         "Load connect parameters from the specified Corrindel profile. Server host, port, username, initial "
         "authentication method, algorithms, keep alive and re-exchange settings are loaded. If a command line "
         "parameter is additionally specified for any of these, it overrides the corresponding profile setting."},
        {"sspi", "y|n",
         "SSPI/Kerberos 5 host authentication - disabled by default, but can also be disabled explicitly to override "
         "profile setting."},
        {"dlg", "y|n",
         "Permit access delegation - disabled by default, but can also be disabled explicitly to override profile "
         "setting. For use only with SSPI/Kerberos 5 host authentication."},
        {"gka", "",
         "Log in using the gssapi-keyex method. Available only when SSPI/Kerberos 5 host authentication has been "
         "performed. Can also be combined with other authentication methods, in which case gssapi-keyex is attempted "
         "first."},
        {"gma", "",
         "Log in using the gssapi-with-mic method. Can also be combined with other authentication methods, in which "
         "case gssapi-with-mic is attempted after gssapi-keyex."},
        {"krb", "", "Use gssapi-with-mic with the Kerberos 5 mechanism only."},
        {"ntlm", "", "Use gssapi-with-mic with the NTLM mechanism only."},
        {"pk", "slot",
         "Log in using the publickey method, with the keypair at the specified slot. Can also be combined with other "
         "authentication methods, in which case publickey is attempted after gssapi-with-mic."},
        {"pp", "passphrase", "A passphrase for the keypair specified with -pk."},
        {"pw", "password",
         "Log in with the specified password. Can also be combined with other authentication methods, in which case "
         "the password is attempted after the publickey method."},
        {"kbdi", "",
         "Log in with the keyboard-interactive method. Can also be combined with other authentication methods, in "
         "which case the keyboard-interactive method is attempted last."},
        {"sub", "submethods", "Optional submethods for keyboard-interactive."},
        {"cmd", "commands",
         "Establish the session, run semicolon-separated SFTP commands, and exit. There is no prompt for additional "
         "user input. All occurences of '\"' that are part of the parameter value must be replaced with '\\\"', e.g. "
         "\"-cmd=get \\\"file name.txt\\\"\". See also Return Codes."},
        {"cmdFile", "file",
         "Like -cmd but load commands from the specified textual file, one per line. In the file, there is no need "
         "for escaping the quote character as is necessary with -cmd. The file will be interpreted as Unicode or "
         "UTF-8 if the respective BOM marker is present. Otherwise, the ANSI code page will be used. Empty lines and "
         "lines containing only whitespace are ignored."},
        {"ce", "",
         "Continue on error: if multiple commands are specified using the -cmd or -cmdFile parameter and one fails, "
         "continue with subsequent commands. By default, execution will stop at the first failed command. The return "
         "code for the first failed command is returned in all cases, or 0 if all commands succeed."},
        {"bg", "", "Start downloads and uploads in background by default."},
        {"encr", "list",
         "Comma-separated priority list of session encryption algorithms. If not specified, the following algorithm "
         "list is assumed: aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,"
         "arcfour,cast128-cbc."},
        {"mac", "list",
         "Comma-separated priority list of session MAC algorithms. If not specified, the following algorithm list is "
         "assumed: hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96."},
        {"cmpr", "list",
         "Comma-separated priority list of session compression algorithms. If not specified, the following algorithm "
         "list is assumed: none."},
        {"dhkex", "list",
         "Comma-separated priority list of DH key exchange algorithms. If not specified, the following algorithm list "
         "is assumed: diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1, plus "
         "any GSSAPI key exchange methods if -sspi was specified."},
        {"hkey", "list",
         "Comma-separated priority list of host key algorithms. If not specified, the following algorithm list is "
         "assumed: ssh-dss,ssh-rsa."},
        {"ka", "y|n",
         "Keep-alive / broken session detection - enabled by default, but can also be enabled explicitly to override "
         "profile."},
        {"kre", "y|n", "Key re-exchange - enabled by default, but can also be enabled explicitly to override profile."},
        {"unat", "y|n",
         "Use unattended mode to prevent any user interaction by the SSH session - in particular, host key "
         "verification and user authentication. Unattended mode is used by default only with the -cmd or -cmdFile "
         "parameters"},
        {"noRegistry", "",
         "Do not load settings from or store them to Windows registry. Use of global client proxy settings, host key "
         "database, and user keypair database is prevented."},
        {"proxy", "y|n", "Use a proxy server, overrides global client proxy settings."},
        {"proxyType", "type",
         "The type of proxy server to use. 'SOCKS4', 'SOCK5', and 'HTTP' proxy types are supported. 'SOCKS4' is set "
         "by default."},
        {"proxyServer", "server", "The IP address or DNS name of the proxy server."},
        {"proxyPort", "port", "The proxy server port, 1080 by default."},
        {"proxyUsername", "username", "The proxy server username (SOCKS5 and HTTP only)."},
        {"proxyPassword", "password", "The proxy server password (SOCKS5 and HTTP only)."},
        {"proxyResolveLocally", "", "Resolve a DNS name locally before passing it to the proxy when this flag is used."},
        {"hostKeyMD5", "MD5-fingerprint",
         "A MD5 fingerprint of the host key to accept, used additionally to global client host key database"},
        {"hostKeyBB", "Bubble-Babble",
         "A Bubble-Babble of the host key to accept, used additionally to global client host key database"},
        {"hostKeyFile", "file", "A file containing host keys to accept, used additionally to global client host key database"},
        {"keypairFile", "file",
         "A file containing a private key for authentication; overrides keys in global client user keypair database."},
        {"keypairPassphrase", "passphrase",
         "Provide a passphrase for the keypair specified with the -keypairFile parameter. Passphrase must always be "
         "present when an OpenSSH encoded and passphrase protected keypair is specified."},
    };
    return parameters;
}

// The -unat text of the registration the client programs share, which dravo's own replaces.
inline constexpr char kCommonUnattendedHelp[] =
    "Use unattended mode to prevent any user interaction by the SSH session - in particular, host key verification "
    "and user authentication. Disabled by default.";

// The parameters of dravo's own group (210), which the shared registration does not hold.
inline bool IsProgramParameter(const std::string& name)
{
    return name == "cmd" || name == "cmdFile" || name == "ce" || name == "bg";
}

inline std::string Banner()
{
    return "Halvane Corrindel 4.06a - dravo, a command line SFTP client.\n"
           // the two-line legal notice, whose wording is the program's own
           "Copyright (C) Halvane. All rights reserved.\n"
           "Uses the Crypto++ library, copyright (C) its authors, under its license.\n";
}

inline std::string UsagePage()
{
    const char* const lines[] = {
        "[username@]host[:port] OR -profile=file [-sspi=y|n] [-dlg=y|n]",
        "[-gka] [-gma [-krb OR -ntlm]] [-pk=slot [-pp=passphrase]] [-pw=password] [-kbdi [-sub=submethods]]",
        "[-cmd=commands OR -cmdFile=file [-ce]] [-bg]",
        "[-encr=list] [-mac=list] [-cmpr=list] [-dhkex=list] [-hkey=list] [-ka=y|n] [-kre=y|n]",
        "[-unat=y|n]",
        "[-noRegistry]",
        "[-proxy=y|n [-proxyType=type] -proxyServer=server [-proxyPort=port] [-proxyUsername=username "
        "[-proxyPassword=password]] [-proxyResolveLocally]]",
        "[-hostKeyMD5=MD5-fingerprint] [-hostKeyBB=Bubble-Babble] [-hostKeyFile=file]",
        "[-keypairFile=file [-keypairPassphrase=passphrase]]",
    };
    const std::string indent(std::string("dravo").size() + 1, ' ');
    std::string body = "dravo ";
    for (const char* line : lines)
        body += (line == lines[0] ? "" : indent) + std::string(line) + "\n";
    return "USAGE:\n" + Wrapped(body, indent.size());
}

inline std::string ParameterEntry(const Parameter& p)
{
    return Wrapped("-" + std::string(p.name) + (*p.valueForm ? "=" + std::string(p.valueForm) : "") + "\n  " + p.help +
                       "\n",
                   2);
}

inline std::string ParametersPage()
{
    std::string body;
    for (const Parameter& p : Parameters())
        body += ParameterEntry(p);
    return "PARAMETERS:\n" + body;
}

inline std::string ParameterHelp(const std::string& name)
{
    for (const Parameter& p : Parameters())
        if (name == p.name)
            return ParameterEntry(p);
    return "";
}

inline std::string ExamplesPage()
{
    const struct {
        const char* line;
        const char* description;
    } examples[] = {
        {"dravo myserver",
         "Logs into 'myserver' with the account name of the current Windows user as the username. Will prompt to "
         "choose an authentication method when connected."},
        {"dravo someuser@myserver",
         "Logs into 'myserver' as 'someuser'; will prompt to choose an authentication method when connected."},
        {"dravo someuser@myserver:9222 -bg",
         "Logs into 'myserver' on port 9222 as 'someuser'. Transfers will be started in background by default, i.e. "
         "if you execute \"get x.txt\", this will be treated as \"get x.txt -bg\". Transfers can still be started in "
         "foreground using the '-fg' flag, e.g. \"get x.txt -fg\". See \"help get\", \"help put\"."},
        {"dravo myusername@myserver -pw=zqvbrnlkot -cmd=\"cd /temp; get *; put \\\"a b c\\\"\"",
         "With these parameters, dravo will log into 'myserver' as 'myusername' with password 'zqvbrnlkot', and it "
         "will proceed to execute commands as follows:\n    cd /temp\n    get *\n    put \"a b c\"\n  Each of these "
         "commands is executed in order; if one fails (e.g. if the /temp directory does not exist), the rest will not "
         "be executed."},
        {"dravo myusername@myserver -pk=1 -ce -cmd=\"cd /temp; get *; put x.txt\"",
         "This is a similar example to the one above, but the additional -ce parameter will cause execution to "
         "continue even if an error occurs, and the -pk=1 parameter will cause the public key in slot 1 to be used "
         "instead of a plain password."},
    };
    std::string body;
    for (const auto& example : examples)
        body += std::string(example.line) + "\n  " + example.description + "\n";
    return "EXAMPLES:\n" + Wrapped(body, 2);
}

inline std::string ReturnCodesPage()
{
    const struct {
        const char* code;
        const char* description;
    } codes[] = {
        {"0", "Success"},
        {"1", "Unknown error"},
        {"2", "Usage error"},
        {"100", "SSH session failure"},
        {"101", "SSH connection failure"},
        {"102", "SSH host identification failure"},
        {"103", "SSH user identification failure"},
        {"200", "SFTP session failure"},
        {"201", "SFTP channel failure"},
        {"202", "SFTP request rejected"},
        {"203", "SFTP initialization failure"},
        {"204", "SFTP protocol failure"},
        {"205", "SFTP session closed by server"},
        {"1000", "Failed -cmd command #1"},
        {"1001", "Failed -cmd command #2"},
        {"...", "..."},
    };
    size_t width = 0;
    for (const auto& row : codes)
        width = std::max(width, std::string(row.code).size());
    std::string body;
    for (const auto& row : codes)
        body += std::string(width - std::string(row.code).size(), ' ') + row.code + "  " + row.description + "\n";
    return "RETURN CODES:\n" + Wrapped(body, width + 2);
}

inline const char kMoreHelpLines[] = "  dravo -help-params   (display parameters help)\n"
                                     "  dravo -help-<param>  (display help for a particular parameter)\n"
                                     "  dravo -help-examples (display examples)\n"
                                     "  dravo -help-codes    (display return codes)\n";

// After the full help.
inline std::string FullHelpHint()
{
    return std::string("\nTo more easily read the above help, try:\n"
                       "  dravo -help-usage    (display usage)\n"
                       "  dravo -help | more   (displays help page by page)\n"
                       "  dravo -help > h.txt  (creates a text file you can open e.g. with Notepad)\n") +
           kMoreHelpLines;
}

// After a refused command line: the error, the usage page and the hint.
inline std::string Refusal(const std::string& error)
{
    return Banner() + "\n" + Wrapped("ERROR: " + error + "\n", 0) + "\n" + UsagePage() +
           "\nTo learn more about dravo, try:\n" + kMoreHelpLines;
}

// After the parameters page asked for with its own switch.
inline const char kParametersHint[] = "\nTo more easily read the above help, try:\n"
                                      "  dravo -help-<param>        (display help for a particular parameter)\n"
                                      "  dravo -help-params | more  (displays help page by page)\n";

} // namespace documentedhelp
