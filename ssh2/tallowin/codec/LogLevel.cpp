/*
 * Builds the level enumeration from one table, so each level's name, value and caption stand in a
 * single row, and hands out one shared instance of it. The constructor registers the rows in table
 * order.
 */
#include "ssh2/tallowin/codec/LogLevel.h"

namespace {

struct LogLevelValue {
    const char16_t* name;
    LogLevel value;
    const char16_t* caption;
};

constexpr LogLevelValue LogLevelValues[] = {
    {u"logLevelE", logLevelE, u"Errors"},
    {u"logLevelEW", logLevelEW, u"Errors, Warnings"},
    {u"logLevelEWI", logLevelEWI, u"Errors, Warnings, Info"},
    {u"logLevelEWIT", logLevelEWIT, u"Errors, Warnings, Info, Trace"},
    {u"logLevelEWITD", logLevelEWITD, u"Errors, Warnings, Info, Trace, Dump"},
    {u"logLevelCustom", logLevelCustom, u"Custom events"},
};

} // namespace

LogLevelEnumInfo::LogLevelEnumInfo() : EnumInfo(u"LogLevel")
{
    for (const LogLevelValue& level : LogLevelValues) {
        AddValue(level.name, level.value, level.caption);
        SetPrimaryName(level.value, level.name);
    }
}

const LogLevelEnumInfo& LogLevelEnumInfo::Instance()
{
    // Built on the first call; the language runs this initialisation once, even with concurrent
    // callers.
    static const LogLevelEnumInfo instance;
    return instance;
}
