/*
 * Exercises the on/off settings kept for each position of the event catalogue. Instructions run
 * through a RootEvaluator and change the list's flags by event name, number, level or a string of
 * digits; queries read them back as text or as scripts. Several tests replay such a script and
 * compare the flags, because a saved configuration has to restore the same state. Positions count
 * from 1 in the text forms and from 0 in the flag array, a difference that runs through the whole
 * file.
 */
#include "ssh2/tallowin/codec/EventList.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each test gets its own list with default settings and an evaluator that acts on it.
class EventListTest : public testing::Test {
protected:
    std::u16string Query(const std::u16string& query, const std::u16string& indent = u"")
    {
        ExpressionResult result;
        list.ProcessQuery(query, root, u"", indent, result);
        return result.text;
    }
    void Run(const std::u16string& instruction) { root.ProcessInstruction(instruction); }
    std::u16string Refusal(const std::u16string& instruction)
    {
        // Keeps a copy of the flags, so a refused instruction that had already changed some of
        // them would be caught.
        const EventList::Flags before = list.m_flags;
        try {
            Run(instruction);
        } catch (const EvaluationErr& error) {
            EXPECT_EQ(list.m_flags, before) << "a refusal changed the list";
            return error.Text();
        }
        return u"(accepted)";
    }
    // Takes a position counted from 1; passing 0 would wrap around and read outside the array.
    BYTE Flag(DWORD index) const { return list.m_flags[index - 1]; }

    // Has to stay ahead of root, which is initialised with it.
    EventList list;
    RootEvaluator root{list};
};

TEST_F(EventListTest, DefaultsAreErrorsWarningsInfoAndReserved)
{
    const std::u16string text = Query(u"List");
    ASSERT_EQ(text.size(), EventPositions);
    size_t off = 0;
    // Character i stands for position i + 1, so the text has one digit for each position, reserved
    // ones included.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'0') {
            ++off;
            const std::string level = GetEventLevelText(static_cast<DWORD>(i + 1));
            EXPECT_TRUE(level == "Trace" || level == "Dump") << i + 1;
        }
    // These are the 30 Trace and 5 Dump events; everything else, reserved positions included,
    // starts switched on.
    EXPECT_EQ(off, 35u);
    EXPECT_EQ(Query(u"%"), u"SetDefaults\r\n");
    EXPECT_EQ(Query(u"%", u"  "), u"");
    EXPECT_TRUE(list.IsDefault());
}

struct LevelCase {
    const char16_t* instruction;
    const char16_t* onLevels;  // letters of the levels then on
};

const LevelCase LevelCases[] = {
    {u"SetToLogLevel logLevelEWI", u"EWI"},
    {u"SetToLogLevel 4", u"EWITD"},
    {u"SetToLogLevel logLevelEWITD", u"EWITD"},
    {u"SetToLogLevel logLevelE", u"E"},
    {u"SetToLogLevel logLevelCustom", u"EWI"},  // unchanged defaults
    {u"SetToLogLevel 9", u"EWI"},
};

TEST_F(EventListTest, SetToLogLevelSetsWholeTables)
{
    for (const LevelCase& c : LevelCases) {
        // Each case starts from the defaults again, otherwise the Custom rows, which change
        // nothing, would show the result of the row before.
        list.SetDefaults(true);
        Run(c.instruction);
        for (const EventLevel& level : EventLevels) {
            // A level is expected to be on when its letter occurs in the row's string, so levels
            // outside the string must have been switched off, not just left alone.
            const bool on = std::u16string(c.onLevels).find(static_cast<char16_t>(level.letter)) != std::u16string::npos;
            for (LevelTable number = level.table; *number != 0; ++number)
                ASSERT_EQ(Flag(*number % 1000), on ? 1 : 0) << *number;
        }
        EXPECT_EQ(Flag(3), 1) << "reserved positions are never touched";
    }
}

TEST_F(EventListTest, EventsByNameAndNumber)
{
    // Seven ways to address the same event: short name in either case, long name, full number,
    // number without its level digit, and bare position, the last also with 0 in place of "off".
    for (const char16_t* instruction : {u"SERVICE_STARTED off", u"service_started off", u"LOG_I_SERVICE_STARTED off",
                                        u"30005 off", u"1005 off", u"5 off", u"5 0"}) {
        list.SetDefaults(true);
        Run(instruction);
        EXPECT_EQ(list.m_flags[4], 0);
    }
    // A reserved position has no name but can still be set and queried by its number.
    Run(u"3 off");
    EXPECT_EQ(Flag(3), 0);
    EXPECT_EQ(Query(u"3"), u"off");
    Run(u"3 on");
    EXPECT_EQ(Flag(3), 1);
    Run(u"LOG_T_VORLA_WRITE on");
    EXPECT_EQ(Query(u"LOG_T_VORLA_WRITE"), u"on");
    EXPECT_EQ(Query(u"VORLA_WRITE"), u"on");  // the Warning event 24115
    // The short name is shared by positions 115 and 117 and means the lower one, so the Trace
    // event switched on above has to stay on.
    Run(u"VORLA_WRITE off");
    EXPECT_EQ(Flag(115), 0);
    EXPECT_EQ(Flag(117), 1);
}

TEST_F(EventListTest, Refusals)
{
    // The rows mark the limits of the syntax: settings are matched with regard to case, 1255 fails
    // because it comes down to position 255, and a quoted level name is not taken for the bare
    // one.
    const struct {
        const char16_t* instruction;
        const char16_t* message;
    } cases[] = {
        {u"SERVICE_STARTED OFF", u"EventList: Instruction 'SERVICE_STARTED OFF': argument must be a valid event setting"},
        {u"SERVICE_STARTED 2", u"EventList: Instruction 'SERVICE_STARTED 2': argument must be a valid event setting"},
        {u"0 on", u"EventList: Instruction '0 on' could not be interpreted"},
        {u"255 on", u"EventList: Instruction '255 on' could not be interpreted"},
        {u"1255 on", u"EventList: Instruction '1255 on' could not be interpreted"},
        {u"NO_SUCH_EVENT on", u"EventList: Instruction 'NO_SUCH_EVENT on' could not be interpreted"},
        {u"SetToLogLevel 7", u"EventList: Instruction 'SetToLogLevel 7': argument must be a valid LogLevel value"},
        {u"SetToLogLevel \"logLevelE\"",
         u"EventList: Instruction 'SetToLogLevel \"logLevelE\"': argument must be a valid LogLevel value"},
        {u"List 101", u"EventList: Instruction 'List 101': invalid argument type"},
        {u"List \"\"", u"EventList: Instruction 'List \"\"': missing event-list argument"},
        {u"List \"10 1\"", u"EventList: Instruction 'List \"10 1\"': invalid characters in event-list argument"},
        {u"AllTrace yes", u"EventList: Instruction 'AllTrace yes': argument must be a valid event setting"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.instruction), c.message);
    ExpressionResult result;
    EXPECT_THROW(list.ProcessQuery(u"255", root, u"", u"", result), EvaluationErr);
    try {
        // EXPECT_THROW cannot look at the message, so the text is checked in a catch block, and
        // ADD_FAILURE reports the case where nothing was thrown.
        list.ProcessQuery(u"1255", root, u"", u"", result);
        ADD_FAILURE() << "ProcessQuery(1255) threw nothing";
    } catch (const EvaluationErr& error) {
        EXPECT_EQ(error.Text(), u"EventList: Expression '1255' could not be interpreted");
    }
}

TEST_F(EventListTest, ListSetsOnlyWhatTheStringCovers)
{
    // Ten digits reach positions 1 to 10; position 11 keeps its default.
    Run(u"List \"0000000000\"");
    for (DWORD i = 1; i <= 10; ++i)
        EXPECT_EQ(Flag(i), 0);
    EXPECT_EQ(Flag(11), 1);
    // 300 digits are more than the 254 positions. The surplus is ignored, not refused, and the
    // query answers with the list's own length.
    Run(u"List \"" + std::u16string(300, u'1') + u"\"");
    EXPECT_EQ(Query(u"List"), std::u16string(EventPositions, u'1'));
}

TEST_F(EventListTest, LevelListingAndDeviations)
{
    EXPECT_NE(Query(u"InfoEvents").find(u"[005] SERVICE_STARTED\r\n"), std::u16string::npos);
    EXPECT_EQ(Query(u"DumpEvents"), u"[190] SESSION_PKENC_OUTPACKETS\r\n[191] SESSION_PKENC_OUTPACKETDATA\r\n"
                                    u"[192] SESSION_PKDEC_INPACKETS\r\n[193] SESSION_PKDEC_INPACKETDATA\r\n"
                                    u"[252] LOGON_USERAUTH\r\n");
    // Trace is off by default, so switching it on makes each of its 30 events a deviation with a
    // line of its own.
    Run(u"AllTrace on");
    const std::u16string dump = Query(u"%");
    size_t lines = 0;
    for (size_t at = dump.find(u" on\r\n"); at != std::u16string::npos; at = dump.find(u" on\r\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 30u);
    EXPECT_EQ(dump.rfind(u"SetDefaults\r\nLOG_T_LOGON_HOMEDIR_WILLNOTMAP on\r\n", 0), 0u);
}

// Events that share a short name are dumped by their long names and type back as themselves.
TEST_F(EventListTest, DeviationScriptTypesBack)
{
    Run(u"LOG_T_VORLA_WRITE on");
    Run(u"LOG_I_VORLA_WRITE off");
    // This event is already off by default, so the instruction leaves the flags as they are.
    Run(u"LOG_T_SESSION_PROCESSEXITCODE off");
    const EventList::Flags expected = list.m_flags;
    const std::u16string dump = Query(u"%");
    EventList copy;
    RootEvaluator copyRoot(copy);
    for (size_t start = 0, end; (end = dump.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        copyRoot.ProcessInstruction(dump.substr(start, end - start));
    EXPECT_EQ(copy.m_flags, expected);
}

TEST_F(EventListTest, ListScriptRestoresEveryFlag)
{
    // Changes a reserved position too, as the digit string has to carry those along with the
    // events.
    Run(u"3 off");
    Run(u"AllDump on");
    const EventList::Flags expected = list.m_flags;
    const std::u16string line = Query(u"*", u"  ");
    ASSERT_EQ(line.rfind(u"  List \"", 0), 0u);
    // Moves the list away from the saved state, so that the comparison below cannot succeed
    // without the replay.
    Run(u"AllErrors off");
    // Cuts off the two spaces of the indent in front and the line end of two characters behind,
    // four in all.
    Run(line.substr(2, line.size() - 4));
    EXPECT_EQ(list.m_flags, expected);
}

TEST_F(EventListTest, CopyCarriesDefaultsAndFlagPositionRangeIsAnError)
{
    // The defaults belong to the object, so they can be replaced here with a set that differs from
    // the usual one.
    list.m_defaults.fill(0);
    Run(u"5 off");
    EventList copy;
    copy = list;
    EXPECT_EQ(copy.m_flags, list.m_flags);
    // Going back to the defaults gives all zeros, which shows that the assignment copied the
    // changed defaults and not just the flags.
    copy.SetDefaults(true);
    EXPECT_EQ(copy.m_flags, list.m_defaults);
    // 30005 modulo 1000 is 5, which is index 4 in the array. 1000 comes down to 0 and 255 exceeds
    // the 254 positions, so both throw instead of giving an index outside the array.
    EXPECT_EQ(EventList::FlagPosition(30005), 4u);
    EXPECT_THROW(EventList::FlagPosition(1000), std::out_of_range);
    EXPECT_THROW(EventList::FlagPosition(255), std::out_of_range);
}

TEST_F(EventListTest, HelpEndsWithTheLogLevelType)
{
    // The help text has to begin with the instructions and go straight from its last query line to
    // the description of the LogLevel type.
    const std::u16string help = Query(u"?");
    EXPECT_EQ(help.rfind(u"Instructions:\r\n", 0), 0u);
    EXPECT_NE(help.find(u"  <event-number> - retrieves the setting for the specified event\r\nLogLevel enumeration type:"),
              std::u16string::npos);
}

} // namespace
