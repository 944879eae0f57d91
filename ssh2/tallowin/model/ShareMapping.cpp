#include "ssh2/tallowin/model/ShareMapping.h"

#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberFlags.h"
#include "ssh2/tallowin/model/OfferedValues.h"
#include "ssh2/tallowin/model/RecordDefaults.h"

namespace {

// The value list of localDrive: the empty text, then C: to Z:, one quoted line each.
std::u16string DriveLetterValues()
{
    std::u16string lines = u"\\\"\\\"\\r\\n";
    for (char16_t letter = u'C'; letter <= u'Z'; ++letter)
        lines += u"\\\"" + std::u16string(1, letter) + u":\\\"\\r\\n";
    return u"\"" + lines + u"\"";
}

int DriveKey(const std::u16string& drive)
{
    if (drive.empty())
        return 0;
    const char16_t first = drive[0];
    return first >= u'A' && first <= u'Z' ? first - u'A' + u'a' : first;
}

int CompareCodeUnits(const std::u16string& a, const std::u16string& b)
{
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
    m_password = other.m_password;
    m_allocFailure = m_password.m_allocFailure != 0 ? m_password.m_allocFailure : m_password.encrypted.af_;
    return *this;
}

void ShareMapping::DescribeMembers(MemberMap& map)
{
    MemberInfo drive(u"localDrive", &m_localDrive, u"");
    drive.SetCaption(u"Local drive")
        .SetHelp(u"The drive, letter and colon, to which the resource is mapped; empty: the server takes any free "
                 u"drive letter.");
    drive.m_restrictedValues = DriveLetterValues();
    map.Insert(InSortOrder(drive));
    map.Insert(WhenEnabled(MemberInfo(u"mustUseThisDrive", &m_mustUseThisDrive, false)
                               .SetCaption(u"Must use this drive")
                               .SetHelp(u"On: mapping fails when the drive letter is already in use. Off: the "
                                        u"server takes another free letter instead."),
                           MakeGetterGreater(&m_localDrive, WideTextLength, 0)));
    map.Insert(InSortOrder(MemberInfo(u"remoteDir", &m_remoteDir, u"")
                               .SetCaption(u"Remote directory")
                               .SetHelp(u"The full UNC path of the network resource, for example \\\\Server\\Share.")));
    map.Insert(MemberInfo(u"specifyCredentials", &m_specifyCredentials, false)
                   .SetCaption(u"Specify credentials")
                   .SetHelp(u"On: the server connects to the resource with the user name and password below. Off: "
                            u"with the logged-on user's own credentials; users who logged in through SSPI/GSSAPI "
                            u"need credentials here."));
    map.Insert(WhenEnabled(MemberInfo(u"username", &m_username, u"")
                               .SetCaption(u"Username")
                               .SetHelp(u"The user name given to the server that hosts the resource, in any form it "
                                        u"accepts (user, or domain\\user)."),
                           MakeEquals<bool>(&m_specifyCredentials, true)));
    map.Insert(MemberInfo(u"password", &m_password)
                   .SetCaption(u"Password")
                   .SetHelp(u"The password given with the user name; it is stored reversibly protected."));
}

void ShareMapping::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    ProcessWithOfferedValues(*this, u"localDrive", instruction, root);
}

int ShareMapping::CompareSortOrder(const ShareMapping& a, const ShareMapping& b)
{
    const int byDrive = DriveKey(a.m_localDrive) - DriveKey(b.m_localDrive);
    return byDrive != 0 ? byDrive : CompareCodeUnits(a.m_remoteDir, b.m_remoteDir);
}
