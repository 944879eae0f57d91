/*
 * Describes one network share to be mapped to a drive, and defines how shares are copied and
 * ordered. Both copy operations end by lifting an allocation failure out of the password into the
 * share's own word, where the containing list can see it. CompareSortOrder builds on DriveKey and
 * CompareCodeUnits, and the two members it reads are the ones DescribeMembers marks with
 * InSortOrder; the two places have to agree.
 */
#include "ssh2/tallowin/model/ShareMapping.h"

#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberFlags.h"
#include "ssh2/tallowin/model/OfferedValues.h"
#include "ssh2/tallowin/model/RecordDefaults.h"

namespace {

// The value list of localDrive: the empty text, then C: to Z:, one quoted line each.
std::u16string DriveLetterValues()
{
    // The backslashes are part of the text: the result is itself a quoted literal, with its inner
    // quotes and line ends still escaped. For C the loop adds \"C:\"\r\n as visible characters,
    // and the closing step puts plain quotes around the whole.
    std::u16string lines = u"\\\"\\\"\\r\\n";
    for (char16_t letter = u'C'; letter <= u'Z'; ++letter)
        lines += u"\\\"" + std::u16string(1, letter) + u":\\\"\\r\\n";
    return u"\"" + lines + u"\"";
}

int DriveKey(const std::u16string& drive)
{
    if (drive.empty())
        return 0;
    // Only the first unit counts, so "D:" and "d:" both give 100, the code of 'd'. The empty text
    // gives 0 and sorts ahead of the lettered drives.
    const char16_t first = drive[0];
    return first >= u'A' && first <= u'Z' ? first - u'A' + u'a' : first;
}

int CompareCodeUnits(const std::u16string& a, const std::u16string& b)
{
    // The first differing unit decides; if there is none, the shorter text comes first, so "ab"
    // precedes "abc". Upper-case ASCII letters sort before lower-case ones.
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

ShareMapping::ShareMapping()
{
    RecordDefaults<ShareMapping>::Take(*this, false);
}

ShareMapping::ShareMapping(const ShareMapping& other)
    : MemberMapEvaluator(other), m_localDrive(other.m_localDrive), m_mustUseThisDrive(other.m_mustUseThisDrive),
      m_remoteDir(other.m_remoteDir), m_specifyCredentials(other.m_specifyCredentials), m_username(other.m_username),
      m_password(other.m_password)
{
    // The password's own failure word takes precedence, then that of its encrypted buffer; with 0
    // and 64 the share reports 64, and with 0 in both it reports success.
    m_allocFailure = m_password.m_allocFailure != 0 ? m_password.m_allocFailure : m_password.encrypted.af_;
}

ShareMapping::~ShareMapping() = default;

ShareMapping& ShareMapping::operator=(const ShareMapping& other)
{
    m_localDrive = other.m_localDrive;
    m_mustUseThisDrive = other.m_mustUseThisDrive;
    m_remoteDir = other.m_remoteDir;
    m_specifyCredentials = other.m_specifyCredentials;
    m_username = other.m_username;
    // Assigned after the plain values, so if this throws, those five have already been replaced
    // while the failure word is still the old one.
    m_password = other.m_password;
    m_allocFailure = m_password.m_allocFailure != 0 ? m_password.m_allocFailure : m_password.encrypted.af_;
    return *this;
}

void ShareMapping::DescribeMembers(MemberMap& map)
{
    MemberInfo drive(u"localDrive", &m_localDrive, u"");
    drive.SetCaption(u"Local drive")
        .SetHelp(u"The local drive letter (C:, D:, E:, etc) that should be used to map the network resource. If "
                 u"empty, one of the free drive letters will be used.");
    drive.m_restrictedValues = DriveLetterValues();
    map.Insert(InSortOrder(drive));
    // Insisting on a drive makes sense only when one is named, so the member is enabled while the
    // text of localDrive is longer than 0.
    map.Insert(WhenEnabled(MemberInfo(u"mustUseThisDrive", &m_mustUseThisDrive, false)
                               .SetCaption(u"Must use this drive")
                               .SetHelp(u"Whether mapping the network resource should fail if the preferred local "
                                        u"drive letter is already used. If not set, Pellmar will use another free "
                                        u"drive letter if the configured one is unavailable."),
                           MakeGetterGreater(&m_localDrive, WideTextLength, 0)));
    map.Insert(InSortOrder(MemberInfo(u"remoteDir", &m_remoteDir, u"")
                               .SetCaption(u"Remote directory")
                               .SetHelp(u"The full UNC path to the network resource, e.g. '\\\\Server\\Share'.")));
    map.Insert(MemberInfo(u"specifyCredentials", &m_specifyCredentials, false)
                   .SetCaption(u"Specify credentials")
                   .SetHelp(u"If enabled, connect to the network resource using the specified account and password. "
                            u"If disabled, use the logged on user's credentials. Credentials need to be specified "
                            u"here for users logged in via SSPI/GSSAPI."));
    // The user name is open for editing only while specifyCredentials is on; otherwise the
    // logged-on user's credentials apply.
    map.Insert(WhenEnabled(MemberInfo(u"username", &m_username, u"")
                               .SetCaption(u"Username")
                               .SetHelp(u"The user name to supply to the remote server when connecting to the "
                                        u"network resource. This may be in any format recognized by the server "
                                        u"hosting the resource, including <user> or <domain\\user>."),
                           MakeEquals<bool>(&m_specifyCredentials, true)));
    map.Insert(MemberInfo(u"password", &m_password)
                   .SetCaption(u"Password")
                   .SetHelp(u"The password that should be supplied to the remote server when connecting to the "
                            u"network resource."));
}

void ShareMapping::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    // The name must match the one given to the drive in DescribeMembers.
    ProcessWithOfferedValues(*this, u"localDrive", instruction, root);
}

int ShareMapping::CompareSortOrder(const ShareMapping& a, const ShareMapping& b)
{
    // Keys are at most 65535, so the difference cannot overflow. Callers should use just its sign:
    // "C:" against "D:" gives -1, but an empty drive against "C:" gives -99. Shares with the same
    // drive key and directory compare equal even if their credentials differ.
    const int byDrive = DriveKey(a.m_localDrive) - DriveKey(b.m_localDrive);
    return byDrive != 0 ? byDrive : CompareCodeUnits(a.m_remoteDir, b.m_remoteDir);
}
