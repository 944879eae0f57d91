// The on-logon and on-logoff command record of the settings file:
//
//   boolean      useDefault        account form only (from 3.95)
//   wide string  command
//   wide string  workDir           from 3.95
//   boolean      execAsService
//   boolean      noLoadProfile     from 3.95
//   uint32       maxWaitTime
//   boolean      allowJobBreakaway
//
// An account's command of an older file that is exactly "*" stands for useDefault.
#pragma once

#include "ssh2/tallowin/codec/RecordFields.h"
#include "ssh2/tallowin/model/LogonCommand.h"

void EncodeLogonCommand(FieldWriter& out, const LogonCommand& command);
// Raises CfgEncDec::CEncodeDecodeException for data cut short.
void DecodeLogonCommand(FieldReader& in, LogonCommand& command);
