// ShareMapping: a network resource the server maps to a local drive at logon, optionally with
// credentials of its own. The list orders shares by drive letter (case-insensitive), then by
// remote directory (case-sensitive). The password is held only in its protected form. A copy that
// cannot be made whole is reported in the AllocFailure word, which the lists read.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/lists/SortedListEvaluator.h"
#include "ssh2/tallowin/model/SharePasswordEvaluator.h"
#include "foundation/AllocFailure.h"

#include <string>

class ShareMapping : public MemberMapEvaluator, public virtual AllocFailure {
public:
    ShareMapping();
    ShareMapping(const ShareMapping& other);
    ~ShareMapping() override;

    // The five values, then the password; the password's failure becomes the record's.
    // WException when the password code pages differ.
    ShareMapping& operator=(const ShareMapping& other);

    void DescribeMembers(MemberMap& map) override;
    // The local drive takes any text: the drive names are offered, not required (OfferedValues.h).
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;

    // Drive key (first unit of localDrive, A-Z folded; 0 when empty) as a difference, then
    // remoteDir by unsigned code units: -1, 0 or 1.
    static int CompareSortOrder(const ShareMapping& a, const ShareMapping& b);

    std::u16string m_localDrive;
    bool m_mustUseThisDrive = false;
    std::u16string m_remoteDir;
    bool m_specifyCredentials = false;
    std::u16string m_username;
    SharePasswordEvaluator m_password;
};

// The shares of a group or an account; empty by default.
using ShareList = SortedListEvaluator<ShareMapping>;
