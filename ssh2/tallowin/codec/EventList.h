// EventList: the member that holds the event selection of one log target, one flag byte per
// catalogue position (byte i for index i + 1; 0 off, anything else on), with the defaults it
// resets to. Its command language:
//
//   instructions  SetDefaults | List "<0|1...>" | AllErrors|AllWarnings|AllInfo|AllTrace|AllDump
//                 <setting> | SetToLogLevel <LogLevel> | <event name or number> <setting>
//   queries       ? | % | * | List | ErrorEvents ... DumpEvents | <event name or number>
//
// where a setting is on, off, 1 or 0. Refusals raise EvaluationErr and change nothing.
#pragma once

#include "ssh2/tallowin/codec/EventCatalogue.h"
#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"

#include <array>

class ExpressionResult;

class EventList : public OwnWindowEvaluator {
public:
    using Flags = std::array<BYTE, EventPositions>;

    // Every Error, Warning and Info event and every reserved position on; Trace and Dump off.
    EventList();
    EventList(const EventList& other);
    // Copies flags, defaults and backup with the evaluator texts and window state.
    EventList& operator=(const EventList& other);

    std::u16string TypeName() const override;
    std::u16string Summary() const override;
    void SetDefaults(bool deep) override;
    bool IsDefault() const override;
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;
    void ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string& memberPath,
                      const std::u16string& indent, ExpressionResult& result) override;
    // Mode 1 and 2 reset the selection to its defaults first; the open window then shows it.
    void RefreshControls(INT mode) override;

    // The flag position of an event number: number % 1000 - 1. std::out_of_range for an index of
    // 0 or above 254.
    static DWORD FlagPosition(DWORD number);
    void SetLevelEvents(LevelTable table, bool on);
    // Levels 0 to 4 set the level tables as a whole; any other value changes nothing. Reserved
    // positions are never touched.
    void SetToLogLevel(DWORD level);

    Flags m_flags{};
    Flags m_defaults{};
    Flags m_backup{};  // the selection as the window found it when it opened

private:
    void ListFromText(const ExpressionResult& value, const std::u16string& instruction);
    std::u16string ListText() const;
    std::u16string DeviationsScript(const std::u16string& indent) const;
};

// A Number 0 or 1, or the Literal off or on (exact case): true and the setting; else false.
bool ParseEventSetting(const ExpressionResult& value, bool& on);
// The setting by ParseEventSetting, or EvaluationErr "EventList: Instruction '<instruction>': argument must be a
// valid event setting".
bool RequireEventSetting(const ExpressionResult& value, const std::u16string& instruction);
// One line per event of the table: "[iii] SHORT_NAME" and CR LF.
std::u16string FormatLevelEvents(LevelTable table);
