// The SFTP plug-in list, shown inline on the server page. The text is kept as typed: splitting it
// at its separators is the server's business.
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

class ExtensibilitySection : public MemberMapEvaluator {
public:
    ExtensibilitySection() { SetDefaults(false); }

    // Copies the plug-in text, not the evaluator state.
    ExtensibilitySection& operator=(const ExtensibilitySection& other);

    void DescribeMembers(MemberMap& map) override;

    std::u16string m_sftpPlugins;
};
