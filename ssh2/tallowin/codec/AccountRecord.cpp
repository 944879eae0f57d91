/*
 * Codes one account record with a single set of templates that serves both writing and reading, so
 * the two layouts cannot drift apart. The order of the calls is the order of the fields in the
 * file, and version checks decide which fields are present. Branches for old layouts are compiled
 * for the reader alone and translate what they find into today's fields. Moving a call or changing
 * a version check changes which files can be read.
 */
#include "ssh2/tallowin/codec/AccountRecord.h"

#include "ssh2/tallowin/codec/KeyListRecord.h"
#include "ssh2/tallowin/codec/LogonCommandRecord.h"
#include "ssh2/tallowin/codec/RuleBlobs.h"
#include "ssh2/tallowin/codec/ShareRecord.h"

#include <algorithm>

namespace {

// Before 3.95 one text holds the Windows account with its domain ("domain\user" or
// "user@domain"); a text that does not split is the account name whole.
void ReadOldWinAccountName(FieldReader& in, Account& account)
{
    std::u16string text;
    in.Wide(text);
    // Cuts the text at its first NUL. Without one, find returns npos, the largest value, and min
    // picks the full size, so resize never lengthens the text.
    text.resize(std::min(text.find(u'\0'), text.size()));
    if (!SplitWinAccountName(text, account.m_winAccount, account.m_winDomain))
        account.m_winAccount = text;
}

// Before 3.28 login permission is a boolean.
void ReadOldLoginAllowed(FieldReader& in, Account& account)
{
    bool allowed = false;
    in.Boolean(allowed);
    account.m_loginAllowed = allowed ? Yes : No;
}

// Before 3.95 one byte stands for both dispositions: 1 requires both, anything else keeps the
// defaults.
void ReadOldAuthDisposition(FieldReader& in, Account& account)
{
    BYTE disposition = 0;
    in.Byte(disposition);
    if (disposition == 1)
        account.m_passwordAuth = account.m_publicKeyAuth = AuthRequired;
}

// Before 3.95 a text that equals the marker ("*" from 3.25, empty before) stands for the group's
// value, which the use-default flags now say; any other text is the account's own.
struct OldUseDefaultText {
    // Member pointers tie each flag to its text, so one loop can convert all the pairs.
    bool Account::*useDefault;
    std::u16string Account::*text;
    const char16_t* replacement;
};

constexpr OldUseDefaultText OldUseDefaultTexts[] = {
    {&Account::m_useDefaultTerminalShell, &Account::m_terminalShell, u"cmd.exe"},
    {&Account::m_useDefaultInitDir, &Account::m_initDir, u""},
    {&Account::m_useDefaultSftpRootDir, &Account::m_sftpRootDir, u"\\\\"},
};

// In a 3.30 file a terminal shell of "*" sets the flag and becomes "cmd.exe", while "bash" clears
// the flag and stays. Before 3.25 the marker is different, and "*" is an ordinary text there.
void ConvertOldUseDefaultTexts(const FieldReader& in, Account& account)
{
    const std::u16string marker = in.Has("3.25") ? u"*" : u"";
    for (const OldUseDefaultText& part : OldUseDefaultTexts) {
        account.*part.useDefault = account.*part.text == marker;
        if (account.*part.useDefault)
            account.*part.text = part.replacement;
    }
}

// When writing, A is a const Account. The old-version branches assign to the account, so they need
// if constexpr: a plain if would not compile for the writer.
template <class Coder, class A>
void CodeIdentity(Coder& c, A& account)
{
    // The record does not say here whether the account is virtual. The caller must pass an account
    // of the right kind, because the layout depends on it.
    if (account.IsVirtual()) {
        c.Wide(account.m_virtAccount).Bytes(account.m_virtPassword.buffer);
        if (c.Has("4.01"))
            c.Boolean(account.m_useDefaultWinAccount);
        else if constexpr (Coder::Reading)
            account.m_useDefaultWinAccount = false;
    }
    if (c.Has("3.95"))
        c.Wide(account.m_winDomain).Wide(account.m_winAccount);
    else if constexpr (Coder::Reading)
        ReadOldWinAccountName(c, account);
    if (c.Has("3.95")) {
        // Only Windows accounts store whether a group is specified and its type; a virtual account
        // stores just the group name.
        if (!account.IsVirtual())
            c.Boolean(account.m_specifyGroup).Byte(account.m_groupType);
        c.Wide(account.m_group);
    } else if constexpr (Coder::Reading) {
        // Files from 3.28 up to 3.95 carry a group name that is no longer used. It is read only to
        // move the stream past it.
        std::u16string droppedGroupName;
        if (c.Has("3.28"))
            c.Wide(droppedGroupName);
    }
}

template <class Coder, class A>
void CodeLogin(Coder& c, A& account)
{
    if (c.Has("3.28"))
        c.Byte(account.m_loginAllowed);
    else if constexpr (Coder::Reading)
        ReadOldLoginAllowed(c, account);
    // There is no branch for older files, so the account keeps the logon type it had before
    // decoding.
    if (c.Has("4.03"))
        c.Byte(account.m_logonType);
    if (c.Has("3.95")) {
        c.Byte(account.m_passwordAuth).Byte(account.m_publicKeyAuth);
        CodeKeys(c, account.m_keys);
    } else if constexpr (Coder::Reading) {
        // The old layout has one disposition byte and then the keys in their own format, so these
        // two reads must stay in this order.
        ReadOldAuthDisposition(c, account);
        ReadOldKeys(c, account.m_keys);
    }
}

template <class Coder, class A>
void CodeAccountFields(Coder& c, A& account)
{
    CodeIdentity(c, account);
    CodeLogin(c, account);
    c.Byte(account.m_permitRemoteAdmin).Byte(account.m_mapRemoteHomeDir);
    if (c.Has("3.95")) {
        c.Byte(account.m_mapRememberedShares);
        CodeShares(c, account.m_shares);
    }
    if (c.Has("3.25")) {
        // Reading and writing use differently named functions here, so the choice is made at
        // compile time. Logon comes before logoff in both.
        if constexpr (Coder::Reading) {
            DecodeLogonCommand(c, account.m_onLogonCmd);
            DecodeLogonCommand(c, account.m_onLogoffCmd);
        } else {
            EncodeLogonCommand(c, account.m_onLogonCmd);
            EncodeLogonCommand(c, account.m_onLogoffCmd);
        }
        c.Byte(account.m_allowSessionJobBreakaway);
    }
    // From 3.95 on, a use-default flag stands directly before the text it governs. Older files
    // hold the text alone, so each flag is checked separately in its place.
    const bool hasUseDefaults = c.Has("3.95");
    c.Byte(account.m_permitTerminalShell);
    if (hasUseDefaults)
        c.Boolean(account.m_useDefaultTerminalShell);
    c.Wide(account.m_terminalShell);
    if (hasUseDefaults)
        c.Boolean(account.m_useDefaultInitDir);
    c.Wide(account.m_initDir).Byte(account.m_permitExecRequests);
    if (hasUseDefaults)
        c.Boolean(account.m_useDefaultExecReqPrefix).Wide(account.m_execReqPrefix).Byte(account.m_permitScp);
    c.Byte(account.m_permitSftp);
    if (hasUseDefaults)
        c.Boolean(account.m_useDefaultSftpRootDir);
    c.Wide(account.m_sftpRootDir).Byte(account.m_permitC2SForwarding).Byte(account.m_permitS2CForwarding);
    CodeRuleBlobs(c, account.m_connectRules, account.m_listenRules, account.m_srvSideFwding, AccountRuleBlobTexts);
    if constexpr (Coder::Reading) {
        // Runs after all three texts have been read, because the flags are derived from them. Done
        // earlier, it would compare texts that are not filled in yet.
        if (!hasUseDefaults)
            ConvertOldUseDefaultTexts(c, account);
    }
}

} // namespace

// The writer is built without a version, as there is only one layout to write.
void EncodeAccount(CryptoPP::BufferedTransformation& out, const Account& account)
{
    FieldWriter writer(out);
    CodeAccountFields(writer, account);
}

// Fields the file's version lacks are mostly left as they are in the account passed in, so it
// should arrive holding its defaults.
void DecodeAccount(CryptoPP::BufferedTransformation& in, Account& account, const std::string& version)
{
    FieldReader reader(in, version);
    CodeAccountFields(reader, account);
}
