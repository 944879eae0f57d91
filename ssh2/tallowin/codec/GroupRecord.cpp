/*
 * Reads and writes one group record through a single field sequence, so both directions share one
 * layout and the order of the calls is the order in the file. Has() decides which parts a version
 * holds, and Coder::Reading selects the steps that only make sense when reading. The virtual flag
 * is not part of the record, so the caller must have set it on the group before decoding.
 */
#include "ssh2/tallowin/codec/GroupRecord.h"

#include "ssh2/tallowin/codec/KeyListRecord.h"
#include "ssh2/tallowin/codec/LogonCommandRecord.h"
#include "ssh2/tallowin/codec/RuleBlobs.h"
#include "ssh2/tallowin/codec/ShareRecord.h"

namespace {

// The Windows account of a virtual group of a file from before 4.01.
constexpr char16_t OldVirtualGroupAccount[] = u"<no account>";

// From 3.95 the whole identity; from 3.27 the name alone, of a local group; before, nothing:
// the one group of such a file is the everyone group.
template <class Coder, class G>
void CodeWindowsIdentity(Coder& c, G& group)
{
    // Example: a 3.30 file fails this test but passes the one for 3.27, so only the name is read,
    // the type becomes GroupLocal, and priority and domain keep what the group already held.
    if (c.Has("3.95")) {
        c.Uint32(group.m_priority).Byte(group.m_groupType).Wide(group.m_winDomain).Wide(group.m_group);
    } else if constexpr (Coder::Reading) {
        if (c.Has("3.27")) {
            c.Wide(group.m_group);
            group.m_groupType = GroupLocal;
        }
    }
}

template <class Coder, class G>
void CodeVirtualIdentity(Coder& c, G& group)
{
    c.Wide(group.m_group);
    // The substitute account is assigned under if constexpr because the writer gets a const group,
    // for which the assignment would not compile.
    if (c.Has("4.01"))
        c.Wide(group.m_winDomain).Wide(group.m_winAccount);
    else if constexpr (Coder::Reading)
        group.m_winAccount = OldVirtualGroupAccount;
}

template <class Coder, class G>
void CodeGroupFields(Coder& c, G& group)
{
    if (group.IsVirtual())
        CodeVirtualIdentity(c, group);
    else
        CodeWindowsIdentity(c, group);
    if (c.Has("3.27"))
        c.Boolean(group.m_loginAllowed);
    if (c.Has("4.03"))
        c.Byte(group.m_logonType);
    if (c.Has("3.95")) {
        c.Byte(group.m_passwordAuth).Byte(group.m_publicKeyAuth);
        CodeKeys(c, group.m_keys);
    }
    c.Boolean(group.m_permitRemoteAdmin).Boolean(group.m_mapRemoteHomeDir);
    if (c.Has("3.95")) {
        c.Boolean(group.m_mapRememberedShares);
        CodeShares(c, group.m_shares);
    }
    if (c.Has("3.25")) {
        // Reading and writing logon commands are separate functions, so the branch is chosen at
        // compile time; both must keep logon before logoff.
        if constexpr (Coder::Reading) {
            DecodeLogonCommand(c, group.m_onLogonCmd);
            DecodeLogonCommand(c, group.m_onLogoffCmd);
        } else {
            EncodeLogonCommand(c, group.m_onLogonCmd);
            EncodeLogonCommand(c, group.m_onLogoffCmd);
        }
        c.Boolean(group.m_allowSessionJobBreakaway);
    }
    c.Boolean(group.m_permitTerminalShell)
        .Wide(group.m_terminalShell)
        .Wide(group.m_initDir)
        .Boolean(group.m_permitExecRequests);
    if (c.Has("3.95"))
        c.Wide(group.m_execReqPrefix).Boolean(group.m_permitScp);
    c.Boolean(group.m_permitSftp)
        .Wide(group.m_sftpRootDir)
        .Boolean(group.m_permitC2SForwarding)
        .Boolean(group.m_permitS2CForwarding);
    CodeRuleBlobs(c, group.m_connectRules, group.m_listenRules, group.m_srvSideFwding, GroupRuleBlobTexts);
}

} // namespace

void EncodeGroup(CryptoPP::BufferedTransformation& out, const Group& group)
{
    FieldWriter writer(out);
    CodeGroupFields(writer, group);
}

void DecodeGroup(CryptoPP::BufferedTransformation& in, Group& group, DWORD* nextGroupPriority,
                 const std::string& version)
{
    // Tested before the reader exists, so a refused call leaves the stream where it was.
    if (!group.IsVirtual() && nextGroupPriority == nullptr)
        throw CryptoPP::InvalidArgument("DecodeGroup(): nextGroupPriority is null");
    FieldReader reader(in, version);
    CodeGroupFields(reader, group);
}
