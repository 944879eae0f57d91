/*
 * Holds the settings for logging to the Windows Event Log and to text files, and copies, describes
 * and codes them. Each of the two targets has an on/off flag, a level and an event selection, and
 * the conditions in DescribeMembers tie the later settings to the earlier ones. Encode and Decode
 * share one field sequence in Code and differ in how they treat a selection: Encode writes its
 * flags as they stand, while Decode first fills them from the level just read and then lays the
 * stored flags over them.
 */
#include "ssh2/tallowin/model/LoggingSection.h"

#include "ssh2/tallowin/codec/LogLevel.h"
#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"

#include <algorithm>

namespace {

// The values query of the rollover period: the divisors of 24, one per line.
const char16_t* const RepeatHours = u"\"1\\r\\n2\\r\\n3\\r\\n4\\r\\n6\\r\\n8\\r\\n12\\r\\n24\\r\\n\"";

// The flag count goes out as the string's length, which lets DecodeSelection cope with a list that
// has grown or shrunk since the data was written.
DWORD EncodeSelection(EncodeContext& context, const EventList& events)
{
    return EncodeString(context, events.m_flags.data(), static_cast<DWORD>(events.m_flags.size()));
}

// The flags a stored selection covers; the rest keep their values.
DWORD DecodeSelection(DecodeContext& context, EventList& events)
{
    DWORD length = 0;
    if (DecodeWord32(context, length) == 0) {
        context.m_errorInfo.AddError("DecodeString(): failed at DecodeWord32()");
        return 0;
    }
    // Looks at the bytes without consuming them, so nothing in events has changed if the input
    // turns out to be too short.
    const BYTE* bytes = context.Peek(length);
    if (bytes == nullptr) {
        // Gives back the four bytes of the length word, so that a failed read leaves the context
        // where the string began.
        context.Rewind(4);
        context.m_errorInfo.AddError("DecodeString(): premature end of input data");
        return 0;
    }
    // Copies no more than both sides hold. With 10 stored flags and a list of 12, the first 10 are
    // replaced and the last 2 keep what StartFromLevel gave them; with 15 stored flags, the first
    // 12 are copied and 3 are dropped.
    std::copy_n(bytes, std::min<DWORD>(length, static_cast<DWORD>(events.m_flags.size())), events.m_flags.begin());
    // Steps over the full stored length, not just the copied part; otherwise surplus flags would
    // be read as the next field.
    context.Advance(length);
    // Counts the length word as well, so an empty selection returns 4 and is not mistaken for a
    // failure, which is 0.
    return 4 + length;
}

// The selection a stored level starts from.
void StartFromLevel(EventList& events, BYTE level)
{
    // The custom level names no set of events itself, so errors, warnings and information serve as
    // its starting point; other levels are used as they are.
    events.SetToLogLevel(level == logLevelCustom ? DWORD{logLevelEWI} : level);
}

} // namespace

// Decode builds a new section to reset the old one, so the values set here are also those that a
// failed decode leaves in fields it did not reach.
LoggingSection::LoggingSection() { SetDefaults(false); }

LoggingSection::~LoggingSection() = default;

// Decode also relies on this assignment for its reset: a field left out here would keep its old
// value when a later decode fails before reaching it. The same fifteen fields appear in
// DescribeMembers and in Code, so a new one belongs in all three places.
LoggingSection& LoggingSection::operator=(const LoggingSection& other)
{
    m_logToEventLog = other.m_logToEventLog;
    m_eventLogLevel = other.m_eventLogLevel;
    m_eventLogEventList = other.m_eventLogEventList;
    m_logToFile = other.m_logToFile;
    m_logFileLevel = other.m_logFileLevel;
    m_logFileEventList = other.m_logFileEventList;
    m_logFileDir = other.m_logFileDir;
    m_logFileRolloverBySize = other.m_logFileRolloverBySize;
    m_logFileRolloverMb = other.m_logFileRolloverMb;
    m_logFileRolloverByTime = other.m_logFileRolloverByTime;
    m_logFileRolloverBaseHr = other.m_logFileRolloverBaseHr;
    m_logFileRolloverRepeatHr = other.m_logFileRolloverRepeatHr;
    m_logFileUnicode = other.m_logFileUnicode;
    m_logFileCodePage = other.m_logFileCodePage;
    m_logFileWrapColumn = other.m_logFileWrapColumn;
    return *this;
}

void LoggingSection::DescribeMembers(MemberMap& map)
{
    const LogLevelEnumInfo* levels = &LogLevelEnumInfo::Instance();
    // Each call makes a new condition that file logging is on, with an optional narrower condition
    // chained behind it. Members of the file group thus share the first test and add their own,
    // such as rollover by size for the megabytes.
    const auto whenFileLog = [this](MemberCondition* next = nullptr) { return MakeEquals<BYTE>(&m_logToFile, 1, next); };

    map.Insert(MemberInfo(u"logToEventLog", &m_logToEventLog, true)
                   .SetCaption(u"Log to Windows Event Log")
                   .SetHelp(u"Write the selected events to the Windows Event Log. Critical errors are written "
                            u"there whatever this says."));
    map.Insert(WhenEnabled(MemberInfo(u"eventLogLevel", &m_eventLogLevel, logLevelEW, levels)
                               .SetCaption(u"Windows Event Log logging level")
                               .SetHelp(u"Which events go to the Event Log: errors; errors and warnings; adding "
                                        u"information; adding trace; adding dump; or custom, the selection of "
                                        u"the Windows Event Log events."),
                           MakeEquals<BYTE>(&m_logToEventLog, 1)));
    // The selection depends on two settings, the Event Log flag and the custom level, because at
    // the other levels the level itself decides which events are written.
    map.Insert(WhenEnabled(MemberInfo(u"eventLogEventList", &m_eventLogEventList)
                               .SetCaption(u"Windows Event Log events")
                               .SetHelp(u"The events written to the Event Log at the custom level.")
                               .UpdateInlineFlag(),
                           MakeEquals<BYTE>(&m_logToEventLog, 1, MakeEquals<BYTE>(&m_eventLogLevel, logLevelCustom))));
    map.InsertSeparator();
    map.Insert(MemberInfo(u"logToFile", &m_logToFile, true)
                   .SetCaption(u"Log to textual log file")
                   .SetHelp(u"Write the selected events to text log files. A new log file is started each time "
                            u"the server starts, and whenever writing to the current one fails."));
    map.Insert(WhenEnabled(MemberInfo(u"logFileLevel", &m_logFileLevel, logLevelEWI, levels)
                               .SetCaption(u"Textual log file logging level")
                               .SetHelp(u"Which events go to the log file, as for the Event Log level."),
                           whenFileLog()));
    map.Insert(WhenEnabled(MemberInfo(u"logFileEventList", &m_logFileEventList)
                               .SetCaption(u"Textual log file events")
                               .SetHelp(u"The events written to the log file at the custom level.")
                               .UpdateInlineFlag(),
                           whenFileLog(MakeEquals<BYTE>(&m_logFileLevel, logLevelCustom))));
    map.Insert(WhenEnabled(MemberInfo(u"logFileDir", &m_logFileDir, u"Logs")
                               .SetCaption(u"Textual log file directory")
                               .SetHelp(u"Directory of the log files. A relative path is taken relative to the "
                                        u"server's installation directory. A missing directory is created with "
                                        u"access for the Local System account and local administrators only."),
                           whenFileLog()));
    map.Insert(WhenEnabled(MemberInfo(u"logFileRolloverBySize", &m_logFileRolloverBySize, false)
                               .SetCaption(u"Textual log file rollover: By size")
                               .SetHelp(u"Start a new log file when the current one reaches the rollover size."),
                           whenFileLog()));
    // The lower bound excludes a rollover size of 0 megabytes; the upper one is the largest value
    // of the 32-bit word in which the size is stored.
    map.Insert(WhenEnabled(WithRange(MemberInfo(u"logFileRolloverMb", &m_logFileRolloverMb, 4)
                                         .SetCaption(u"Textual log file rollover: Megabytes")
                                         .SetHelp(u"Size in megabytes at which a new log file is started."),
                                     1, 0xFFFFFFFF),
                           whenFileLog(MakeEquals<BYTE>(&m_logFileRolloverBySize, 1))));
    map.Insert(WhenEnabled(MemberInfo(u"logFileRolloverByTime", &m_logFileRolloverByTime, false)
                               .SetCaption(u"Textual log file rollover: By time")
                               .SetHelp(u"Start a new log file at fixed hours of each day."),
                           whenFileLog()));
    map.Insert(WhenEnabled(MemberInfo(u"logFileRolloverBaseHr", &m_logFileRolloverBaseHr, 0)
                               .SetCaption(u"Textual log file rollover: Base time")
                               .SetHelp(u"Hour of day (0 midnight, 12 noon, 18 six in the evening) from which the "
                                        u"rollover times are counted."),
                           whenFileLog(MakeEquals<BYTE>(&m_logFileRolloverByTime, 1))));
    // Repeat times that divide 24 fall on the same hours each day: a base of 2 with a repeat of 6
    // gives 2, 8, 14 and 20, and the next step is 2 again. A repeat of 5 would drift from day to
    // day.
    MemberInfo repeat = MemberInfo(u"logFileRolloverRepeatHr", &m_logFileRolloverRepeatHr, 24)
                            .SetCaption(u"Textual log file rollover: Repeat time")
                            .SetHelp(u"Hours between rollovers, counted from the base time; the allowed values "
                                     u"divide 24.");
    // The list of values is a plain field, not part of the chained calls, so it has to be set
    // before the description is inserted.
    repeat.m_restrictedValues = RepeatHours;
    map.Insert(WhenEnabled(repeat, whenFileLog(MakeEquals<BYTE>(&m_logFileRolloverByTime, 1))));
    map.Insert(WhenEnabled(MemberInfo(u"logFileUnicode", &m_logFileUnicode, false)
                               .SetCaption(u"Write to log file in Unicode")
                               .SetHelp(u"Write the log file in UTF-16 (UCS-2); otherwise in the log file code "
                                        u"page."),
                           whenFileLog()));
    map.Insert(WhenEnabled(MemberInfo(u"logFileCodePage", &m_logFileCodePage, 0)
                               .SetCaption(u"Textual log file code page")
                               .SetHelp(u"Windows code page of the log file when it is not written in Unicode; 0 "
                                        u"stands for the system's ANSI code page."),
                           whenFileLog()));
    map.Insert(WhenEnabled(MemberInfo(u"logFileWrapColumn", &m_logFileWrapColumn, 79)
                               .SetCaption(u"Textual log file wrap column")
                               .SetHelp(u"Column at which event text is wrapped in the log file; 0 means no "
                                        u"wrapping. Values below 63 are raised to 63."),
                           whenFileLog()));
}

// The order of these calls is the stored layout, for writing and reading alike; moving or
// inserting a field makes existing data decode into the wrong members. Each level must also stay
// ahead of its event list, since Decode derives the starting flags from it. The selection argument
// turns a list and its level into the callable that Part runs, which is the one step where the two
// directions differ.
template <class Coder, class Self, class Selection>
DWORD LoggingSection::Code(Coder&& coder, Self& self, Selection selection)
{
    return coder.Boolean(self.m_logToEventLog, "m_logToEventLog")
        .Byte(self.m_eventLogLevel, "m_eventLogLevel")
        .Part(selection(self.m_eventLogEventList, self.m_eventLogLevel), "m_eventLogEventList")
        .Boolean(self.m_logToFile, "m_logToFile")
        .Byte(self.m_logFileLevel, "m_logFileLevel")
        .Part(selection(self.m_logFileEventList, self.m_logFileLevel), "m_logFileEventList")
        .WideString(self.m_logFileDir, "m_logFileDir")
        .Boolean(self.m_logFileRolloverBySize, "m_logFileRolloverBySize")
        .Word32(self.m_logFileRolloverMb, "m_logFileRolloverMb")
        .Boolean(self.m_logFileRolloverByTime, "m_logFileRolloverByTime")
        .Byte(self.m_logFileRolloverBaseHr, "m_logFileRolloverBaseHr")
        .Byte(self.m_logFileRolloverRepeatHr, "m_logFileRolloverRepeatHr")
        .Boolean(self.m_logFileUnicode, "m_logFileUnicode")
        .Word32(self.m_logFileCodePage, "m_logFileCodePage")
        .Word32(self.m_logFileWrapColumn, "m_logFileWrapColumn")
        .Result();
}

DWORD LoggingSection::Encode(EncodeContext& context) const
{
    // The level is ignored on writing: the flags are stored whatever the level, so a selection is
    // kept even while a level other than custom is in force.
    return Code(RecordEncoder(context, "LoggingSection"), *this, [](const EventList& events, BYTE) {
        return [&events](EncodeContext& c) { return EncodeSelection(c, events); };
    });
}

// Starts from a default section, so nothing of the previous settings shows through. A failure
// midway leaves the fields read so far next to defaults, not the old settings.
DWORD LoggingSection::Decode(DecodeContext& context)
{
    *this = LoggingSection();
    // The level is read before the selection's part runs.
    return Code(RecordDecoder(context, "LoggingSection"), *this, [](EventList& events, const BYTE& level) {
        // Both references lead to members of the section being decoded, not to locals of the outer
        // lambda, so they are still valid when the coder runs the inner one.
        return [&events, &level](DecodeContext& c) {
            // Has to come before the stored flags are read: they may cover only the front of the
            // list, and filling from the level afterwards would overwrite them.
            StartFromLevel(events, level);
            return DecodeSelection(c, events);
        };
    });
}
