// The logging section: the Windows Event Log and the text log files, each with a level or a
// per-event selection, and the log files' directory, rollover and text form. Members that only
// matter while their output is switched on carry enable conditions; they keep their values while
// disabled.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/codec/EventList.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

class LoggingSection : public MemberMapEvaluator {
public:
    LoggingSection();
    ~LoggingSection() override;

    // Copies every member; the event lists are assigned whole (their evaluator part, then their
    // selections). This record's own evaluator and window state stay.
    LoggingSection& operator=(const LoggingSection& other);

    void DescribeMembers(MemberMap& map) override;

    // The members in stored order, each event selection as a string of its 254 flag bytes.
    DWORD Encode(EncodeContext& context) const;
    // Resets the section to its defaults, then reads it. Each event selection starts from its
    // level's events (the custom level from those of level 2); a longer string's extra bytes are
    // skipped, and a shorter one leaves the remaining flags as the level set them.
    DWORD Decode(DecodeContext& context);

    bool m_logToEventLog = false;
    BYTE m_eventLogLevel = 0;
    EventList m_eventLogEventList;
    bool m_logToFile = false;
    BYTE m_logFileLevel = 0;
    EventList m_logFileEventList;
    std::u16string m_logFileDir;
    bool m_logFileRolloverBySize = false;
    DWORD m_logFileRolloverMb = 0;
    bool m_logFileRolloverByTime = false;
    BYTE m_logFileRolloverBaseHr = 0;
    BYTE m_logFileRolloverRepeatHr = 0;
    bool m_logFileUnicode = false;
    DWORD m_logFileCodePage = 0;
    DWORD m_logFileWrapColumn = 0;

private:
    template <class Coder, class Self, class Selection>
    static DWORD Code(Coder&& coder, Self& self, Selection selection);
};
