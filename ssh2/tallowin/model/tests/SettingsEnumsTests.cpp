// The enumeration types: every name with its value and caption, shown names, the ND forms without
// "default", and the single-instance rule.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/SettingsEnums.h"

using namespace modeltest;

namespace {

// Checks the enumeration types against a table of names, values and captions, then their type
// names, the lookup from value to name and the rule of one object per type. A row refers to the
// single instance of its type through the EnumInfo base, so one loop serves all types. Two names
// of a type may share a value, as yes and true share 1, and FindByValue then has to settle on one
// of them.
struct NameCase {
    const EnumInfo& info;
    const char16_t* name;
    DWORD value;
    const char16_t* caption;
};

// The ND and WD forms agree on the names they share, for example required is 3 in both AuthDisp
// types, and only WD adds default with 0. An alternate name keeps a caption of its own: true has
// the value of yes but the caption "True". The rows call Instance() while the table is
// initialised, before any test runs.
const NameCase kEnumNames[] = {
    {ProxyTypeEnumInfo::Instance(), u"None", 0, u"None"},
    {ProxyTypeEnumInfo::Instance(), u"SOCKS4", 1, u"SOCKS4"},
    {ProxyTypeEnumInfo::Instance(), u"SOCKS5", 2, u"SOCKS5"},
    {ProxyTypeEnumInfo::Instance(), u"HTTP", 3, u"HTTP"},
    {LogonTypeNDEnumInfo::Instance(), u"interactive", 1, u"Interactive"},
    {LogonTypeNDEnumInfo::Instance(), u"network", 2, u"Network"},
    {LogonTypeWDEnumInfo::Instance(), u"default", 0, u"Use default"},
    {LogonTypeWDEnumInfo::Instance(), u"interactive", 1, u"Interactive"},
    {LogonTypeWDEnumInfo::Instance(), u"network", 2, u"Network"},
    {PwCacheAutoSaveEnumInfo::Instance(), u"never", 0, u"Never"},
    {PwCacheAutoSaveEnumInfo::Instance(), u"pkAccounts", 1, u"Public-key accounts"},
    {PwCacheAutoSaveEnumInfo::Instance(), u"allAccounts", 2, u"All accounts"},
    {AuthDispNDEnumInfo::Instance(), u"disabled", 1, u"Disabled"},
    {AuthDispNDEnumInfo::Instance(), u"allowed", 2, u"Allowed"},
    {AuthDispNDEnumInfo::Instance(), u"required", 3, u"Required"},
    {AuthDispWDEnumInfo::Instance(), u"default", 0, u"Use default"},
    {AuthDispWDEnumInfo::Instance(), u"disabled", 1, u"Disabled"},
    {AuthDispWDEnumInfo::Instance(), u"allowed", 2, u"Allowed"},
    {AuthDispWDEnumInfo::Instance(), u"required", 3, u"Required"},
    {GroupTypeEnumInfo::Instance(), u"everyone", 0, u"Everyone"},
    {GroupTypeEnumInfo::Instance(), u"local", 1, u"Local"},
    {GroupTypeEnumInfo::Instance(), u"domain", 2, u"Domain"},
    {DefaultYesNoEnumInfo::Instance(), u"default", 0, u"Use default"},
    {DefaultYesNoEnumInfo::Instance(), u"yes", 1, u"Yes"},
    {DefaultYesNoEnumInfo::Instance(), u"no", 2, u"No"},
    {DefaultYesNoEnumInfo::Instance(), u"true", 1, u"True"},
    {DefaultYesNoEnumInfo::Instance(), u"false", 2, u"False"},
};

TEST(SettingsEnums, EveryNameHasItsValueAndCaption)
{
    for (const NameCase& row : kEnumNames) {
        // No row has the value 99, so a lookup that reports success without storing a value fails
        // the comparison below.
        DWORD value = 99;
        std::u16string caption;
        EXPECT_TRUE(row.info.FindName(row.name, value)) << ToUtf8(row.info.TypeName()) << " " << ToUtf8(row.name);
        EXPECT_EQ(value, row.value) << ToUtf8(row.name);
        EXPECT_TRUE(row.info.FindCaption(row.name, caption));
        EXPECT_EQ(ToUtf8(caption), ToUtf8(row.caption));
    }
}

TEST(SettingsEnums, TypeNamesAndShownNames)
{
    const std::pair<const EnumInfo&, const char16_t*> types[] = {
        {ProxyTypeEnumInfo::Instance(), u"ProxyType"},         {LogonTypeNDEnumInfo::Instance(), u"LogonTypeND"},
        {LogonTypeWDEnumInfo::Instance(), u"LogonTypeWD"},     {PwCacheAutoSaveEnumInfo::Instance(), u"PwCacheAutoSave"},
        {AuthDispNDEnumInfo::Instance(), u"AuthDispND"},       {AuthDispWDEnumInfo::Instance(), u"AuthDispWD"},
        {GroupTypeEnumInfo::Instance(), u"GroupType"},         {DefaultYesNoEnumInfo::Instance(), u"DefaultYesNo"},
    };
    for (const auto& [info, name] : types)
        EXPECT_EQ(ToUtf8(info.TypeName()), ToUtf8(name));

    // Alternate names are accepted on input; values are shown by their primary names.
    std::u16string shown;
    ASSERT_TRUE(DefaultYesNoEnumInfo::Instance().FindByValue(1, shown));
    EXPECT_EQ(ToUtf8(shown), "yes");
    ASSERT_TRUE(DefaultYesNoEnumInfo::Instance().FindByValue(2, shown));
    EXPECT_EQ(ToUtf8(shown), "no");
    // 3 is the first value past the last one in use; an unknown value is reported by false.
    EXPECT_FALSE(DefaultYesNoEnumInfo::Instance().FindByValue(3, shown));
}

TEST(SettingsEnums, NoDefaultFormsHaveNoValueZero)
{
    // The casts give both pointers one common type; without them the element type of the braced
    // list could not be deduced.
    for (const EnumInfo* info : {static_cast<const EnumInfo*>(&LogonTypeNDEnumInfo::Instance()),
                                 static_cast<const EnumInfo*>(&AuthDispNDEnumInfo::Instance())}) {
        DWORD value = 0;
        std::u16string name;
        // Both directions are checked, since a zero that could still be turned into a name would
        // let "default" back in through a stored value.
        EXPECT_FALSE(info->FindName(u"default", value)) << ToUtf8(info->TypeName());
        EXPECT_FALSE(info->FindByValue(0, name)) << ToUtf8(info->TypeName());
    }
}

TEST(SettingsEnums, TypeDescriptionListsAlternateNamesApart)
{
    // Primary names appear by rising value, but the alternates do not: false (2) stands before
    // true (1).
    EXPECT_EQ(ToUtf8(DefaultYesNoEnumInfo::Instance().DescribeType()),
              "DefaultYesNo enumeration type:\r\n  default (0), yes (1), no (2)\r\n"
              "  Alternate names: false (2), true (1)\r\n");
}

TEST(SettingsEnums, ASecondInstanceIsRefusedAndTheFirstStaysIntact)
{
    // Makes sure that the single instance exists before another construction is tried.
    const GroupTypeEnumInfo& instance = GroupTypeEnumInfo::Instance();
    EXPECT_THROW(GroupTypeEnumInfo(), Singleton<GroupTypeEnumInfo>::AlreadyExists);
    DWORD value = 0;
    EXPECT_TRUE(instance.FindName(u"domain", value));
    EXPECT_EQ(value, 2u);
    // Tried twice on purpose: if tearing down the first refused object had cleared the
    // registration of the real instance, this attempt would succeed.
    EXPECT_THROW(GroupTypeEnumInfo(), Singleton<GroupTypeEnumInfo>::AlreadyExists);
}

} // namespace
