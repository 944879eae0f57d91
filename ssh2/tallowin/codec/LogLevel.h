// The level of a log target: which level tables its event selection takes as a whole. Values 0 to
// 4 select the Error table up to the table of that many levels further; 9 a selection made event by
// event. One byte in the settings file.
#pragma once

#include "ssh2/tallowin/evaluator/EnumInfo.h"

enum LogLevel : BYTE {
    logLevelE = 0,
    logLevelEW = 1,
    logLevelEWI = 2,
    logLevelEWIT = 3,
    logLevelEWITD = 4,
    logLevelCustom = 9,
};

// The enumeration "LogLevel" of the level members and of the event list's "SetToLogLevel".
class LogLevelEnumInfo : public EnumInfo, public virtual Singleton<LogLevelEnumInfo> {
public:
    LogLevelEnumInfo();
    // The process's instance.
    static const LogLevelEnumInfo& Instance();
};
