/*
 * Holds an on or off flag for each event position and lets text instructions and queries set or
 * read single flags, whole levels or the complete row. Event names and numbers are both reduced to
 * a position by the last three digits of the event number, which then indexes m_flags. An argument
 * is checked before any flag is written, and a refusal raises through Refuse. The constructor
 * fills m_defaults, which SetDefaults restores and the deviations script compares against.
 */
#include "ssh2/tallowin/codec/EventList.h"

#include "ssh2/tallowin/codec/LogLevel.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/support/CodePageText.h"

#include <stdexcept>

namespace {

constexpr const char16_t* Context = u"EventList";

constexpr const char16_t* HelpLines[] = {
    u"Instructions:",
    u"  List <event-list>, event-list = a string of 0|1 corresponding to events",
    u"  AllErrors <setting>, setting = on | off | 1 | 0",
    u"  AllWarnings <setting>, setting = on | off | 1 | 0",
    u"  AllInfo <setting>, setting = on | off | 1 | 0",
    u"  AllTrace <setting>, setting = on | off | 1 | 0",
    u"  AllDump <setting>, setting = on | off | 1 | 0",
    u"  SetToLogLevel <log-level>, log-level = a valid LogLevel value",
    u"  <event-name> <setting>",
    u"  <event-number> <setting>",
    u"Queries:",
    u"  List - retrieves event-list string of 0|1 corresponding to events",
    u"  ErrorEvents - displays the names and numbers of all error events",
    u"  WarningEvents - displays the names and numbers of all warning events",
    u"  InfoEvents - displays the names and numbers of all info events",
    u"  TraceEvents - displays the names and numbers of all trace events",
    u"  DumpEvents - displays the names and numbers of all dump events",
    u"  <event-name> - retrieves the setting for the specified event",
    u"  <event-number> - retrieves the setting for the specified event",
};

// kind is "Instruction" or "Expression"; reason starts with the closing quote.
[[noreturn]] void Refuse(const char16_t* kind, const std::u16string& text, const char16_t* reason)
{
    // Gives, for example, "EventList: Instruction 'Foo on' could not be interpreted".
    RaiseEvaluationErr(std::u16string(Context) + u": " + kind + u" '" + text + reason);
}

// The member pointer chooses which word of the level is compared, so one search serves both
// instructions and queries. The match is exact in letter case, and null means the word names no
// level.
const EventLevel* FindLevel(const std::u16string& word, const char16_t* EventLevel::*name)
{
    for (const EventLevel& level : EventLevels)
        if (word == level.*name)
            return &level;
    return nullptr;
}

// A verb made only of decimal digits that fits 32 bits; 0 for anything else.
DWORD DecimalVerb(const std::u16string& verb)
{
    if (verb.empty())
        return 0;
    unsigned long long number = 0;
    for (const char16_t c : verb) {
        if (c < u'0' || c > u'9')
            return 0;
        number = number * 10 + (c - u'0');
        // Checked after each digit, so number is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow its 64 bits. 4294967296 is the first value refused.
        if (number > 0xFFFFFFFF)
            return 0;
    }
    return static_cast<DWORD>(number);
}

// The position named by an event name, long name or number; false when it names none.
bool ResolveEventPosition(const std::u16string& word, DWORD& position)
{
    // Names are tried first, and only a word that is no event name is read as a number.
    DWORD number = GetEventNumber(WideToStdString(word, CodePageUtf8));
    if (number == 0)
        number = DecimalVerb(word);
    // Only the last three digits count: 5, 10005 and 14005 all give index 5 and so position 4,
    // while 255 and 1000 name nothing.
    const DWORD index = number % 1000;
    if (index == 0 || index > EventPositions)
        return false;
    position = index - 1;
    return true;
}

// Pads with zeros on the left, 7 to "007"; the size test keeps the unsigned subtraction from
// wrapping for longer numbers.
std::u16string ThreeDigits(DWORD index)
{
    const std::u16string digits = DecimalText(index);
    return std::u16string(digits.size() < 3 ? 3 - digits.size() : 0, u'0') + digits;
}

} // namespace

EventList::EventList()
{
    // Everything starts on and only the Trace and Dump events are switched off, so a position
    // listed in neither table, such as a reserved one, is on by default.
    m_flags.fill(1);
    SetLevelEvents(TraceEvents, false);
    SetLevelEvents(DumpEvents, false);
    // Must follow the level changes, since this copy is what IsDefault and the "%" query measure
    // against.
    m_defaults = m_flags;
}

EventList::EventList(const EventList& other)
{
    *this = other;
}

EventList& EventList::operator=(const EventList& other)
{
    OwnWindowEvaluator::operator=(other);
    m_flags = other.m_flags;
    // The defaults travel with the flags, so the copy reports the same deviations as its source.
    m_defaults = other.m_defaults;
    m_backup = other.m_backup;
    return *this;
}

std::u16string EventList::TypeName() const { return u"event list"; }
std::u16string EventList::Summary() const { return u""; }

void EventList::SetDefaults(bool)
{
    m_flags = m_defaults;
}

bool EventList::IsDefault() const
{
    return m_flags == m_defaults;
}

void EventList::RefreshControls(INT mode)
{
    // The reset comes before the base class refresh, which therefore runs with the default flags
    // already in place when mode is not zero.
    if (mode != 0)
        SetDefaults(true);
    Evaluator::RefreshControls(mode);
}

// Maps an event number to its flag, 10001 to position 0. Raises out_of_range where
// ResolveEventPosition returns false: this one serves numbers from the level tables, the other
// serves typed input.
DWORD EventList::FlagPosition(DWORD number)
{
    const DWORD index = number % 1000;
    if (index == 0 || index > EventPositions)
        throw std::out_of_range("EventList::FlagPosition(): event index out of range");
    return index - 1;
}

void EventList::SetLevelEvents(LevelTable table, bool on)
{
    for (; *table != 0; ++table)
        m_flags[FlagPosition(*table)] = on ? 1 : 0;
}

// Levels are cumulative in the order of EventLevels: 2 turns Error, Warning and Info on and Trace
// and Dump off. Positions outside the five tables keep their flags, and a value above the highest
// level changes nothing.
void EventList::SetToLogLevel(DWORD level)
{
    if (level > logLevelEWITD)
        return;
    for (DWORD i = 0; i < EventLevelCount; ++i)
        SetLevelEvents(EventLevels[i].table, i <= level);
}

void EventList::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    InputParser parser(instruction, root, Context);
    parser.SplitVerb(u". \t");
    const std::u16string& verb = parser.m_verb;
    // SetDefaults has no argument, so it is handled before the rest is evaluated; the verbs below
    // all need a value.
    if (verb == u"SetDefaults") {
        SetDefaults(true);
        return;
    }
    parser.EvaluateRest();
    const ExpressionResult& value = parser.m_result;
    if (verb == u"List") {
        ListFromText(value, instruction);
    } else if (const EventLevel* level = FindLevel(verb, &EventLevel::instructionWord)) {
        // RequireEventSetting raises before SetLevelEvents starts, so a refused setting leaves the
        // whole level as it was.
        SetLevelEvents(level->table, RequireEventSetting(value, instruction));
    } else if (verb == u"SetToLogLevel") {
        BYTE level = 0;
        if (!EnumByteFromResult(value, level, LogLevelEnumInfo::Instance()))
            Refuse(u"Instruction", instruction, u"': argument must be a valid LogLevel value");
        SetToLogLevel(level);
    } else {
        // Any other verb must name a single event. Level words are matched first, so they take
        // precedence over event names.
        DWORD position = 0;
        if (!ResolveEventPosition(verb, position))
            Refuse(u"Instruction", instruction, u"' could not be interpreted");
        m_flags[position] = RequireEventSetting(value, instruction) ? 1 : 0;
    }
}

// All checks come before the first write, so a refused text changes no flag.
void EventList::ListFromText(const ExpressionResult& value, const std::u16string& instruction)
{
    if (value.type != ExpressionResult::String)
        Refuse(u"Instruction", instruction, u"': invalid argument type");
    const std::u16string& text = value.text;
    if (text.empty())
        Refuse(u"Instruction", instruction, u"': missing event-list argument");
    if (text.find_first_not_of(u"01") != std::u16string::npos)
        Refuse(u"Instruction", instruction, u"': invalid characters in event-list argument");
    // A short text sets only the leading positions: "01" turns position 0 off and position 1 on
    // and leaves the others alone. Characters beyond the last position are ignored.
    for (size_t i = 0; i < text.size() && i < EventPositions; ++i)
        m_flags[i] = text[i] == u'1' ? 1 : 0;
}

// Writes the flags in position order, the form that ListFromText reads.
std::u16string EventList::ListText() const
{
    std::u16string text;
    for (const BYTE flag : m_flags)
        text += flag != 0 ? u'1' : u'0';
    return text;
}

// Long names, so that events sharing a short name are typed back as themselves. Reserved
// positions have no name and are left out.
std::u16string EventList::DeviationsScript(const std::u16string& indent) const
{
    // Only a script without indent resets first; the lines after it list just the flags that
    // differ from m_defaults.
    std::u16string script = indent.empty() ? u"SetDefaults\r\n" : u"";
    for (DWORD index = 1; index <= EventPositions; ++index) {
        const std::string name = GetLongEventName(index);
        if (name.empty() || m_flags[index - 1] == m_defaults[index - 1])
            continue;
        script += indent + Widen(name) + (m_flags[index - 1] != 0 ? u" on" : u" off") + u"\r\n";
    }
    return script;
}

// Queries are compared as a whole, without splitting off a verb, so an event name or number must
// stand alone.
void EventList::ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string&,
                             const std::u16string& indent, ExpressionResult& result)
{
    InputParser parser(query, root, Context);
    if (query == u"?") {
        std::u16string help;
        for (const char16_t* line : HelpLines)
            help += std::u16string(line) + u"\r\n";
        result.SetString(help + LogLevelEnumInfo::Instance().DescribeType());
    } else if (query == u"%") {
        result.SetString(DeviationsScript(indent));
    } else if (query == u"*") {
        // Carries the complete row, reserved positions included, so unlike "%" the result does not
        // depend on the defaults of the list that runs it.
        result.SetString(indent + u"List " + QuoteWideString(ListText()) + u"\r\n");
    } else if (query == u"List") {
        result.SetString(ListText());
    } else if (const EventLevel* level = FindLevel(query, &EventLevel::queryWord)) {
        result.SetString(FormatLevelEvents(level->table));
    } else {
        DWORD position = 0;
        if (!ResolveEventPosition(query, position))
            Refuse(u"Expression", query, u"' could not be interpreted");
        // A literal, not a string, so the answer has the form that ParseEventSetting accepts.
        result.SetLiteral(m_flags[position] != 0 ? u"on" : u"off");
    }
}

// Accepts the numbers 0 and 1 and the bare words on and off in lower case. A quoted "on" is a
// String and fails, as does 2; on failure the output argument is left unchanged.
bool ParseEventSetting(const ExpressionResult& value, bool& on)
{
    if (value.type == ExpressionResult::Number && value.value <= 1) {
        on = value.value == 1;
        return true;
    }
    if (value.type == ExpressionResult::Literal && (value.text == u"on" || value.text == u"off")) {
        on = value.text == u"on";
        return true;
    }
    return false;
}

bool RequireEventSetting(const ExpressionResult& value, const std::u16string& instruction)
{
    bool on = false;
    if (!ParseEventSetting(value, on))
        Refuse(u"Instruction", instruction, u"': argument must be a valid event setting");
    return on;
}

std::u16string FormatLevelEvents(LevelTable table)
{
    std::u16string text;
    // The table ends at its zero entry. Number 14007 is listed as "[007]" and its short name, and
    // typing 7 reaches the same event.
    for (; *table != 0; ++table)
        text += u"[" + ThreeDigits(*table % 1000) + u"] " + Widen(GetEventName(*table)) + u"\r\n";
    return text;
}
