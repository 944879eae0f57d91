// The enumeration types of the settings records. Each is a single instance (Singleton<T>) filled
// by its constructor and read-only afterwards; Instance() returns the process's one object, which
// member descriptions point at. Types ending in ND list only real choices; those ending in WD add
// 0 "default", by which an account takes its group's setting.
#pragma once

#include "ssh2/tallowin/evaluator/EnumInfo.h"

#define SETTINGS_ENUM(Name)                                                  \
    class Name : public EnumInfo, public virtual Singleton<Name> {          \
    public:                                                                  \
        Name();                                                              \
        static const Name& Instance();                                       \
    }

SETTINGS_ENUM(ProxyTypeEnumInfo);        // "ProxyType": None 0, SOCKS4 1, SOCKS5 2, HTTP 3
SETTINGS_ENUM(LogonTypeNDEnumInfo);      // "LogonTypeND": interactive 1, network 2
SETTINGS_ENUM(LogonTypeWDEnumInfo);      // "LogonTypeWD": default 0, interactive 1, network 2
SETTINGS_ENUM(PwCacheAutoSaveEnumInfo);  // "PwCacheAutoSave": never 0, pkAccounts 1, allAccounts 2
SETTINGS_ENUM(AuthDispNDEnumInfo);       // "AuthDispND": disabled 1, allowed 2, required 3
SETTINGS_ENUM(AuthDispWDEnumInfo);       // "AuthDispWD": default 0, disabled 1, allowed 2, required 3
SETTINGS_ENUM(GroupTypeEnumInfo);        // "GroupType": everyone 0, local 1, domain 2
SETTINGS_ENUM(DefaultYesNoEnumInfo);     // "DefaultYesNo": default 0, yes 1, no 2; input also true 1, false 2

#undef SETTINGS_ENUM

// Stored values the records compare with.
enum AuthDisposition : BYTE { AuthDefault = 0, AuthDisabled = 1, AuthAllowed = 2, AuthRequired = 3 };
enum PwCacheAutoSave : BYTE { PwCacheNever = 0, PwCachePkAccounts = 1, PwCacheAllAccounts = 2 };
enum GroupType : BYTE { GroupEveryone = 0, GroupLocal = 1, GroupDomain = 2 };
enum DefaultYesNo : BYTE { UseDefault = 0, Yes = 1, No = 2 };
enum ProxyType : BYTE { ProxyNone = 0, ProxySocks4 = 1, ProxySocks5 = 2, ProxyHttp = 3 };
enum LogonType : BYTE { LogonDefault = 0, LogonInteractive = 1, LogonNetwork = 2 };
