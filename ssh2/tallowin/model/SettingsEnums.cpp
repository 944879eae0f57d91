/*
 * Fills the enumeration objects that translate between the stored numbers of the settings and
 * their names and captions. Each constructor passes its rows to Register, and the matching
 * Instance() builds its object on the first call and hands out the same one from then on. Rows
 * used by several types are kept once, so a value has the same name wherever it appears.
 */
#include "ssh2/tallowin/model/SettingsEnums.h"

#include <initializer_list>

namespace {

struct EnumRow {
    DWORD value;
    const char16_t* name;
    const char16_t* caption;  // empty: the name
};

// Primary rows first, each also giving its value's shown name; alternate rows after them.
void Register(EnumInfo& info, std::initializer_list<EnumRow> primary, std::initializer_list<EnumRow> alternate = {})
{
    // Only primary rows set the shown name. An alternate row adds another name for a value without
    // changing how that value is displayed.
    for (const EnumRow& row : primary) {
        info.AddValue(row.name, row.value, row.caption);
        info.SetPrimaryName(row.value, row.name);
    }
    for (const EnumRow& row : alternate)
        info.AddValue(row.name, row.value, row.caption);
}

// Takes value 0, which is why the logon and authentication rows below start at 1.
const EnumRow UseDefaultRow = {0, u"default", u"Use default"};
// Index and value differ by one: AuthRows[0] is the row for value 1, "disabled".
const EnumRow AuthRows[] = {{1, u"disabled", u"Disabled"}, {2, u"allowed", u"Allowed"}, {3, u"required", u"Required"}};
const EnumRow LogonRows[] = {{1, u"interactive", u"Interactive"}, {2, u"network", u"Network"}};

} // namespace

// The function-local static is built once, even when several threads make the first call together.
#define SETTINGS_ENUM_INSTANCE(Name)          \
    const Name& Name::Instance()              \
    {                                         \
        static const Name instance;           \
        return instance;                      \
    }

ProxyTypeEnumInfo::ProxyTypeEnumInfo() : EnumInfo(u"ProxyType")
{
    // 0 is a real choice here, not a default marker, and the empty captions make the names serve
    // as captions.
    Register(*this, {{0, u"None", u""}, {1, u"SOCKS4", u""}, {2, u"SOCKS5", u""}, {3, u"HTTP", u""}});
}
SETTINGS_ENUM_INSTANCE(ProxyTypeEnumInfo)

LogonTypeNDEnumInfo::LogonTypeNDEnumInfo() : EnumInfo(u"LogonTypeND")
{
    Register(*this, {LogonRows[0], LogonRows[1]});
}
SETTINGS_ENUM_INSTANCE(LogonTypeNDEnumInfo)

LogonTypeWDEnumInfo::LogonTypeWDEnumInfo() : EnumInfo(u"LogonTypeWD")
{
    Register(*this, {UseDefaultRow, LogonRows[0], LogonRows[1]});
}
SETTINGS_ENUM_INSTANCE(LogonTypeWDEnumInfo)

PwCacheAutoSaveEnumInfo::PwCacheAutoSaveEnumInfo() : EnumInfo(u"PwCacheAutoSave")
{
    Register(*this, {{0, u"never", u"Never"}, {1, u"pkAccounts", u"Public-key accounts"},
                     {2, u"allAccounts", u"All accounts"}});
}
SETTINGS_ENUM_INSTANCE(PwCacheAutoSaveEnumInfo)

AuthDispNDEnumInfo::AuthDispNDEnumInfo() : EnumInfo(u"AuthDispND")
{
    Register(*this, {AuthRows[0], AuthRows[1], AuthRows[2]});
}
SETTINGS_ENUM_INSTANCE(AuthDispNDEnumInfo)

AuthDispWDEnumInfo::AuthDispWDEnumInfo() : EnumInfo(u"AuthDispWD")
{
    Register(*this, {UseDefaultRow, AuthRows[0], AuthRows[1], AuthRows[2]});
}
SETTINGS_ENUM_INSTANCE(AuthDispWDEnumInfo)

GroupTypeEnumInfo::GroupTypeEnumInfo() : EnumInfo(u"GroupType")
{
    Register(*this, {{0, u"everyone", u"Everyone"}, {1, u"local", u"Local"}, {2, u"domain", u"Domain"}});
}
SETTINGS_ENUM_INSTANCE(GroupTypeEnumInfo)

DefaultYesNoEnumInfo::DefaultYesNoEnumInfo() : EnumInfo(u"DefaultYesNo")
{
    // "no" is 2, not 0, so the stored value must not be tested as a boolean. The input "false"
    // gives 2, which is then shown as "no".
    Register(*this, {UseDefaultRow, {1, u"yes", u"Yes"}, {2, u"no", u"No"}},
             {{1, u"true", u"True"}, {2, u"false", u"False"}});
}
SETTINGS_ENUM_INSTANCE(DefaultYesNoEnumInfo)
