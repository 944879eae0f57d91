/*
 * Checks the fixed catalogue of log events and the enumeration of log levels. The catalogue
 * consists of one zero-terminated table of event numbers per level, and the tests walk these
 * tables to confirm that numbers, positions, short names, long names and level texts agree in each
 * direction. An event's position is its number modulo 1000; the digits above that carry its level
 * and subsystem. Adding or moving an event means adjusting the counts and the reserved positions
 * here.
 */
#include "ssh2/tallowin/codec/EventCatalogue.h"
#include "ssh2/tallowin/codec/LogLevel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Positions without an event. Together with the 246 events they make up the 254 positions of the
// catalogue.
constexpr DWORD ReservedPositions[] = {3, 24, 86, 87, 88, 89, 91, 92};

TEST(EventCatalogue, EveryPositionIsOneEventOrReserved)
{
    std::set<DWORD> seen;
    size_t events = 0;
    for (const EventLevel& level : EventLevels)
        for (LevelTable number = level.table; *number != 0; ++number, ++events) {
            // For example 34111 gives position 111, and its thousands digit 4 goes with a VORLA_
            // name. A failed insert means that two events claim the same position.
            const DWORD index = *number % 1000;
            EXPECT_TRUE(seen.insert(index).second) << *number;
            const std::string name = GetEventName(*number);
            // The thousands digit marks the SFTP subsystem's events.
            EXPECT_EQ((*number / 1000) % 10 == 4, name.rfind("VORLA_", 0) == 0) << *number;
            EXPECT_EQ(GetLongEventName(*number), std::string("LOG_") + level.letter + "_" + name);
            // Long names are unique, so they look the event up exactly.
            EXPECT_EQ(GetEventNumber(GetLongEventName(*number)), *number);
            EXPECT_EQ(FindEventInLevel(level.table, index), *number);
            EXPECT_STREQ(GetEventLevelText(index), level.text) << index;
        }
    EXPECT_EQ(events, 246u);
    for (const DWORD reserved : ReservedPositions) {
        EXPECT_TRUE(seen.insert(reserved).second) << reserved;
        EXPECT_EQ(GetEventName(reserved), "unrecognized event number");
        EXPECT_EQ(GetLongEventName(reserved), "");
        EXPECT_STREQ(GetEventLevelText(reserved), "unrecognized");
    }
    // The set is ordered and free of duplicates, so this size with a smallest member of 1 and a
    // largest equal to the size proves that no position is missing.
    EXPECT_EQ(seen.size(), EventPositions);
    EXPECT_EQ(*seen.begin(), 1u);
    EXPECT_EQ(*seen.rbegin(), EventPositions);
}

TEST(EventCatalogue, TablesHoldTheirCounts)
{
    // Events per table in the order of EventLevels; 32 + 103 + 76 + 30 + 5 gives the 246 counted
    // above.
    const size_t expected[EventLevelCount] = {32, 103, 76, 30, 5};
    for (size_t i = 0; i < EventLevelCount; ++i) {
        size_t count = 0;
        for (LevelTable number = EventLevels[i].table; *number != 0; ++number)
            ++count;
        EXPECT_EQ(count, expected[i]) << EventLevels[i].text;
    }
}

// A name to look up and the full event number expected for it, or 0 where the lookup must find
// nothing.
struct NameCase {
    const char* name;
    DWORD number;
};

// Case is ignored; a shared short name gives its lowest index; a long name needs its own level's letter.
const NameCase NameCases[] = {
    {"SERVICE_STARTED", 30005},
    {"service_started", 30005},
    {"Service_Started", 30005},
    {"LOG_I_SERVICE_STARTED", 30005},
    {"LOG_E_SERVICE_STARTED", 0},
    {" SERVICE_STARTED", 0},
    {"VORLA_CLOSE", 34111},
    {"LOG_T_VORLA_CLOSE", 44112},
    {"VORLA_WRITE", 24115},
    {"SESSION_PROCESSEXITCODE", 40139},
    {"LOG_W_SESSION_PROCESSEXITCODE", 20200},
    {"LOGON_FAILED_EMPTYUSERNAME", 20028},
    {"LOG_I_LOGON_FAILED_EMPTYUSERNAME", 20028},
    {"LOG_W_LOGON_FAILED_EMPTYUSERNAME", 0},
    {"10061_DISUSED", 10061},
    {"", 0},
};

TEST(EventCatalogue, NameLookup)
{
    for (const NameCase& c : NameCases)
        EXPECT_EQ(GetEventNumber(c.name), c.number) << c.name;
}

TEST(EventCatalogue, NamesAndLevelsOfNumbers)
{
    // Position 0 does not exist and 255 lies one past the last. 1000 also comes down to position
    // 0, while 1254 and 1005 are accepted for positions 254 and 5 although their level digit is
    // missing.
    EXPECT_EQ(GetEventName(0), "unrecognized event number");
    EXPECT_EQ(GetEventName(255), "unrecognized event number");
    EXPECT_EQ(GetEventName(1000), "unrecognized event number");
    EXPECT_EQ(GetEventName(1254), "LOGON_PELLMARPRIMARYGROUPSETTINGIGNORED");
    EXPECT_EQ(GetEventName(5), "SERVICE_STARTED");
    EXPECT_EQ(GetEventName(1005), "SERVICE_STARTED");
    // A bare position gets the level of the table that holds it, but a full number is judged by
    // its ten-thousands digit. Event 20028 sits in the Info table, so 28 gives Info and 20028
    // gives Warning.
    EXPECT_STREQ(GetEventLevelText(28), "Info");
    EXPECT_STREQ(GetEventLevelText(20028), "Warning");
    EXPECT_STREQ(GetEventLevelText(194), "Trace");
    EXPECT_STREQ(GetEventLevelText(50194), "Dump");
    EXPECT_STREQ(GetEventLevelText(60000), "unrecognized");
    // 0 reports that the position is not in this table; it cannot be confused with an event, since
    // 0 also ends each table.
    EXPECT_EQ(FindEventInLevel(ErrorEvents, 28), 0u);
}

TEST(LogLevelEnumInfo, ValuesAndSingleInstance)
{
    const LogLevelEnumInfo& info = LogLevelEnumInfo::Instance();
    EXPECT_EQ(info.TypeName(), u"LogLevel");
    std::u16string name;
    ASSERT_TRUE(info.FindByValue(9, name));
    EXPECT_EQ(name, u"logLevelCustom");
    EXPECT_FALSE(info.FindByValue(5, name));
    DWORD value = 0;
    ASSERT_TRUE(info.FindName(u"logLevelEWIT", value));
    EXPECT_EQ(value, 3u);
    std::u16string caption;
    ASSERT_TRUE(info.FindCaption(u"logLevelEWITD", caption));
    EXPECT_EQ(caption, u"Errors, Warnings, Info, Trace, Dump");
    // Instance() has already handed out the one object, so constructing another has to throw.
    EXPECT_THROW(LogLevelEnumInfo(), Singleton<LogLevelEnumInfo>::AlreadyExists);
}

} // namespace
