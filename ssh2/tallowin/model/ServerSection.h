// The server section: the listening bindings, the accept delay, version disclosure, and the
// logging, console-screen and plug-in sections.
#pragma once

#include "ssh2/tallowin/model/BindingList.h"
#include "ssh2/tallowin/model/ExtensibilitySection.h"
#include "ssh2/tallowin/model/GorvatSection.h"
#include "ssh2/tallowin/model/LoggingSection.h"

class ServerSection : public MemberMapEvaluator {
public:
    ServerSection();
    ~ServerSection() override;

    // Copies the settings data of the section and its nested sections, the bindings by the list's
    // deep copy; no evaluator or window state. A failed list copy shows in CopyFailure().
    ServerSection& operator=(const ServerSection& other);
    // 0, or the size of the allocation that a copy of the bindings could not make.
    DWORD CopyFailure() const { return m_bindings.af_; }

    void DescribeMembers(MemberMap& map) override;

    // Bindings, accept delay, omit-version flag, logging, the three console-screen limits and the
    // plug-in text.
    DWORD Encode(EncodeContext& context) const;
    DWORD Decode(DecodeContext& context);

    BindingList m_bindings;
    DWORD m_acceptDelayMs = 0;
    bool m_omitVersion = false;
    LoggingSection m_logging;
    GorvatSection m_gorvat;
    ExtensibilitySection m_ext;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
