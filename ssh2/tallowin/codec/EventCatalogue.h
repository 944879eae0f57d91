// The catalogue of the events the server logs: for each of the 254 flag positions of an event
// selection its event number, level, short and long name, and the five level tables. Constant
// data; the lookups never throw.
//
// An event number is the level digit times 10000, plus 4000 for the events of the server's SFTP
// subsystem program (short names "VORLA_..."), plus the index 1 to 254; only the last three
// digits name the position. Eight positions are reserved: no event, no name, no level.
#pragma once

#include <windows.h>

#include <string>

inline constexpr DWORD EventPositions = 254;

// Zero-terminated event numbers of one level, in listing order.
using LevelTable = const DWORD*;

extern const DWORD ErrorEvents[];
extern const DWORD WarningEvents[];
extern const DWORD InfoEvents[];
extern const DWORD TraceEvents[];
extern const DWORD DumpEvents[];

struct EventLevel {
    char letter;                    // of the long names: "LOG_" letter "_" short name
    const char* text;               // "Error" ...
    LevelTable table;
    const char16_t* queryWord;      // the event list query that lists the level
    const char16_t* instructionWord;  // the event list instruction that sets the level
};

inline constexpr size_t EventLevelCount = 5;
// Error, Warning, Info, Trace, Dump.
extern const EventLevel EventLevels[EventLevelCount];

// The short name at the position number % 1000; "unrecognized event number" for 0, above 254
// or a reserved position.
std::string GetEventName(DWORD number);
// The long name at that position; empty when there is no event.
std::string GetLongEventName(DWORD number);
// The number of the first event in index order whose short or long name equals the name,
// ignoring ASCII letter case; 0 when none does.
DWORD GetEventNumber(const std::string& name);
// Numbers of 1000 and more: the level of the ten-thousands digit; below: the level of the table
// that holds the index. "unrecognized" otherwise.
const char* GetEventLevelText(DWORD number);
// The first number of the table with the same last three digits, or 0.
DWORD FindEventInLevel(LevelTable table, DWORD number);
