// The logging section: defaults as the command language shows them, the enable conditions of the
// two outputs, the rollover limits, data-only copies and the stored form with its event selections.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/codec/LogLevel.h"
#include "ssh2/tallowin/model/LoggingSection.h"

using namespace modeltest;

namespace {

// Checks the logging section through three views of the same data: the command language, the
// conditions that enable its controls, and the stored bytes. Most tests build a fresh section, put
// a Console over it and change members by typed lines, then look at the answers or fields. Each
// event list holds one flag per event, which this function turns into a string of 0 and 1 so that
// it can be compared with the printed List value. Byte-level tests write such a list as a
// four-byte length followed by the flags, and cut or lengthen it to see how decoding copes.
std::string FlagText(const EventList& events)
{
    std::string text;
    for (BYTE flag : events.m_flags)
        text += flag ? '1' : '0';
    return text;
}

// Builds the expected "*" answer, one CRLF-ended line per member in map order. The two flag
// strings are read from the record passed in; the other values are literals, so a changed default
// has to be changed here as well.
std::string DefaultDescription(const LoggingSection& logging)
{
    return "logToEventLog true\r\neventLogLevel logLevelEW\r\neventLogEventList.List \"" +
           FlagText(logging.m_eventLogEventList) +
           "\"\r\nlogToFile true\r\nlogFileLevel logLevelEWI\r\nlogFileEventList.List \"" +
           FlagText(logging.m_logFileEventList) +
           "\"\r\nlogFileDir \"Logs\"\r\nlogFileRolloverBySize false\r\nlogFileRolloverMb 4\r\n"
           "logFileRolloverByTime false\r\nlogFileRolloverBaseHr 0\r\nlogFileRolloverRepeatHr 24\r\n"
           "logFileUnicode false\r\nlogFileCodePage 0\r\nlogFileWrapColumn 79\r\n";
}

TEST(LoggingSection, DefaultsAsTheFullDescriptionShowsThem)
{
    LoggingSection logging;
    // Compares with a newly built EventList, since the description below takes its flags from the
    // record itself.
    EXPECT_EQ(logging.m_eventLogEventList.m_flags, EventList().m_flags);
    Console console(logging);
    EXPECT_EQ(console.Query(u"*"), DefaultDescription(logging));
    // With nothing changed, the "%" answer shrinks to the reset instruction alone.
    EXPECT_EQ(console.Query(u"%"), "SetDefaults\r\n");
    EXPECT_FALSE(logging.AccessMemberInfo(u"eventLogEventList").m_inline);
    // One separator, before logToFile.
    const auto& order = logging.GetMemberMap().Order();
    EXPECT_EQ(std::count_if(order.begin(), order.end(), [](const auto& e) { return e.separator != 0; }), 1);
    // The separator takes up an entry of its own with an empty name: three event log members come
    // first, at 0 to 2, then the separator at 3 and logToFile at 4.
    EXPECT_EQ(ToUtf8(std::next(order.begin(), 3)->name), "");
    EXPECT_EQ(ToUtf8(std::next(order.begin(), 4)->name), "logToFile");
}

// The members whose chains test logToFile alone.
const char16_t* const FileMembers[] = {u"logFileLevel",   u"logFileDir",      u"logFileRolloverBySize",
                                       u"logFileRolloverByTime", u"logFileUnicode", u"logFileCodePage",
                                       u"logFileWrapColumn"};

TEST(LoggingSection, EventLogConditions)
{
    LoggingSection logging;
    Console console(logging);
    EXPECT_TRUE(InUse(logging, u"eventLogLevel"));
    // The list needs two things, the output switched on and the custom level. The default level is
    // logLevelEW, so it starts out disabled.
    EXPECT_FALSE(InUse(logging, u"eventLogEventList"));
    ASSERT_EQ(console.Run(u"logToEventLog false"), "");
    ASSERT_EQ(console.Run(u"eventLogLevel logLevelCustom"), "");  // instructions ignore conditions
    EXPECT_FALSE(InUse(logging, u"eventLogLevel"));
    EXPECT_FALSE(InUse(logging, u"eventLogEventList"));
    ASSERT_EQ(console.Run(u"logToEventLog true"), "");
    // The level typed while the output was off has been kept, so switching the output on enables
    // both controls at once.
    EXPECT_TRUE(InUse(logging, u"eventLogLevel"));
    EXPECT_TRUE(InUse(logging, u"eventLogEventList"));
    EXPECT_TRUE(InUse(logging, u"logToEventLog"));
}

TEST(LoggingSection, FileLogConditions)
{
    LoggingSection logging;
    Console console(logging);
    // Rollover by time is off by default. Without this line the base and repeat hours would be
    // disabled and could not be checked as enabled.
    ASSERT_EQ(console.Run(u"logFileRolloverByTime true"), "");
    for (const char16_t* member : FileMembers)
        EXPECT_TRUE(InUse(logging, member)) << ToUtf8(member);
    EXPECT_FALSE(InUse(logging, u"logFileRolloverMb"));  // by size is off
    EXPECT_TRUE(InUse(logging, u"logFileRolloverBaseHr"));
    EXPECT_TRUE(InUse(logging, u"logFileRolloverRepeatHr"));
    EXPECT_FALSE(InUse(logging, u"logFileEventList"));
    // The level can be typed as a number too, and this one brings the event list into use.
    ASSERT_EQ(console.Run(u"logFileLevel 9"), "");
    EXPECT_TRUE(InUse(logging, u"logFileEventList"));

    // Now the size, time and level conditions all hold, so after the next line logToFile is the
    // one thing left that can disable the dependent members.
    ASSERT_EQ(console.Run(u"logFileRolloverBySize true"), "");
    ASSERT_EQ(console.Run(u"logToFile false"), "");
    for (const char16_t* member : FileMembers)
        EXPECT_FALSE(InUse(logging, member)) << ToUtf8(member);
    for (const char16_t* member : {u"logFileEventList", u"logFileRolloverMb", u"logFileRolloverBaseHr",
                                   u"logFileRolloverRepeatHr"})
        EXPECT_FALSE(InUse(logging, member)) << ToUtf8(member);
    // The two outputs are independent: switching the file off leaves the event log controls alone.
    EXPECT_TRUE(InUse(logging, u"eventLogLevel"));
}

TEST(LoggingSection, RolloverLimits)
{
    LoggingSection logging;
    // The upper end is the largest DWORD, so there is no value above it to try, and the refused
    // one is 0.
    ExpectRange(logging, {u"logFileRolloverMb", 1, 0xFFFFFFFF});
    Console console(logging);
    EXPECT_EQ(console.Run(u"logFileRolloverRepeatHr 6"), "");
    // The repeat interval is checked against a list of allowed values rather than a range: 6 is
    // accepted just above, while its neighbour 5 is not.
    for (const char16_t* refused : {u"logFileRolloverRepeatHr 5", u"logFileRolloverRepeatHr 0"})
        EXPECT_NE(console.Run(refused).find("Value to be assigned does not match results of values query"),
                  std::string::npos)
            << ToUtf8(refused);
    // Refused lines leave the member at the last accepted value.
    EXPECT_EQ(logging.m_logFileRolloverRepeatHr, 6);
    // The base hour has no validator: the settings check refuses 24 and more when saving.
    EXPECT_EQ(console.Run(u"logFileRolloverBaseHr 255"), "");
    EXPECT_EQ(console.Run(u"logFileRolloverBaseHr 0"), "");
    EXPECT_NE(console.Run(u"logFileLevel 5"), "");
    EXPECT_EQ(logging.m_logFileLevel, logLevelEWI);
}

TEST(LoggingSection, DefaultsResetTheEventListsToo)
{
    LoggingSection logging;
    Console console(logging);
    // The lines touch both outputs, and single selections inside both event lists as well as plain
    // members.
    for (const char16_t* line : {u"logFileDir \"D:\\\\log\"", u"logFileWrapColumn 0", u"logFileEventList.AllDump on",
                                 u"eventLogEventList.AllErrors off", u"logToEventLog false"})
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
    // Makes sure the lines really moved the record away from its defaults, so the reset has
    // something to undo.
    ASSERT_NE(console.Query(u"%"), "SetDefaults\r\n");
    ASSERT_EQ(console.Run(u"SetDefaults"), "");
    EXPECT_EQ(console.Query(u"*"), DefaultDescription(logging));
}

// The event lists are assigned whole: their evaluator part with the selections.
TEST(LoggingSection, ACopyTakesTheEventListsWhole)
{
    LoggingSection source;
    Console console(source);
    ASSERT_EQ(console.Run(u"logFileEventList.AllTrace on"), "");
    ASSERT_EQ(console.Run(u"logFileCodePage 1252"), "");
    // The header text and the backup are set on the object directly. They are state beside the
    // flags, and the assignment has to carry them as well.
    source.m_logFileEventList.m_headerText = u"source page";
    source.m_logFileEventList.m_backup.fill(7);

    LoggingSection target;
    // A different text in the target shows that the assignment overwrites it.
    target.m_logFileEventList.m_headerText = u"target page";
    target = source;
    EXPECT_EQ(target.m_logFileEventList.m_flags, source.m_logFileEventList.m_flags);
    EXPECT_EQ(target.m_logFileCodePage, 1252u);
    EXPECT_EQ(ToUtf8(target.m_logFileEventList.m_headerText), "source page");
    EXPECT_EQ(target.m_logFileEventList.m_backup, source.m_logFileEventList.m_backup);
    EXPECT_EQ(Console(target).Query(u"*"), console.Query(u"*"));
}

// Gives the stored form of an event list: its length, 254, as four bytes with the highest first,
// then one byte per flag.
Bytes Selection(const EventList& events)
{
    Bytes bytes = {0, 0, 0, 254};
    bytes.insert(bytes.end(), events.m_flags.begin(), events.m_flags.end());
    return bytes;
}

TEST(LoggingSection, StoredForm)
{
    LoggingSection logging;
    // The event log switch and its level take one byte each; the matching pair for the file
    // follows after the first selection.
    Bytes expected = {1, 1};
    const Bytes eventLog = Selection(logging.m_eventLogEventList);
    expected.insert(expected.end(), eventLog.begin(), eventLog.end());
    expected.insert(expected.end(), {1, 2});
    const Bytes fileLog = Selection(logging.m_logFileEventList);
    expected.insert(expected.end(), fileLog.begin(), fileLog.end());
    // The string length counts bytes, not characters: four UTF-16 characters, low byte first, make
    // 8. Numbers put the high byte first, and the switches and both hours take one byte each.
    expected.insert(expected.end(), {0, 0, 0, 8, 'L', 0, 'o', 0, 'g', 0, 's', 0,  // logFileDir
                                     0, 0, 0, 0, 4,                               // by size, megabytes
                                     0, 0, 24,                                    // by time, base, repeat
                                     0, 0, 0, 0, 0, 0, 0, 0, 79});                // unicode, code page, wrap
    BufferEncodeContext out;
    EXPECT_EQ(logging.Encode(out), expected.size());
    EXPECT_EQ(out.m_bytes, expected);

    Console console(logging);
    ASSERT_EQ(console.Run(u"eventLogLevel logLevelCustom"), "");
    ASSERT_EQ(console.Run(u"eventLogEventList.AllDump on"), "");
    // The largest value fills all four bytes of the field, so a narrower or signed reading would
    // show in the round trip.
    ASSERT_EQ(console.Run(u"logFileRolloverMb 4294967295"), "");
    BufferEncodeContext changed;
    const DWORD written = logging.Encode(changed);
    LoggingSection read;
    DecodeContext in(changed.m_bytes.data(), written);
    EXPECT_EQ(read.Decode(in), written);
    EXPECT_EQ(Console(read).Query(u"*"), console.Query(u"*"));
}

// A stored selection of length n, its bytes all set to value.
Bytes LoggingWithSelection(BYTE level, DWORD n, BYTE value)
{
    LoggingSection defaults;
    BufferEncodeContext out;
    defaults.Encode(out);
    // The length is split by hand, high byte first: 300 becomes 0, 0, 1, 44.
    Bytes bytes = {1, level, BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)};
    bytes.insert(bytes.end(), n, value);
    // Skips the switch and level (2), the length (4) and the flags (254) of a default encoding.
    // What remains is a valid tail that starts at logToFile.
    bytes.insert(bytes.end(), out.m_bytes.begin() + 2 + 4 + 254, out.m_bytes.end());
    return bytes;
}

TEST(LoggingSection, LongSelectionsAreCutAndShortOnesStartFromTheLevel)
{
    // 46 bytes more than the list can hold. They are dropped but still consumed, and the wrap
    // column of 79, the last field, shows that the later fields stay aligned.
    const Bytes longer = LoggingWithSelection(logLevelCustom, 300, 0);
    LoggingSection read;
    DecodeContext in(longer.data(), static_cast<DWORD>(longer.size()));
    EXPECT_EQ(read.Decode(in), longer.size());
    EXPECT_EQ(FlagText(read.m_eventLogEventList), std::string(254, '0'));
    EXPECT_EQ(read.m_logFileWrapColumn, 79u);

    // Decoded into the same object, whose flags are all 0 by now. Flags 10 to 253 must therefore
    // come from the stored level and not from what the object held before.
    const Bytes shorter = LoggingWithSelection(logLevelE, 10, 1);
    DecodeContext shortIn(shorter.data(), static_cast<DWORD>(shorter.size()));
    EXPECT_EQ(read.Decode(shortIn), shorter.size());
    EventList level;
    level.SetToLogLevel(logLevelE);
    std::string expected = FlagText(level);
    expected.replace(0, 10, 10, '1');
    EXPECT_EQ(FlagText(read.m_eventLogEventList), expected);
}

TEST(LoggingSection, ASelectionLongerThanTheInputIsRefused)
{
    Bytes bytes = LoggingWithSelection(logLevelEW, 254, 1);
    // Leaves the 6 header bytes and 100 of the 254 flags that the length promises.
    bytes.resize(6 + 100);
    LoggingSection read;
    DecodeContext in(bytes.data(), static_cast<DWORD>(bytes.size()));
    EXPECT_EQ(read.Decode(in), 0u);
    EXPECT_EQ(Errors(in), "DecodeString(): premature end of input data|"
                          "called from LoggingSection::Decode() at m_eventLogEventList");
}

} // namespace
