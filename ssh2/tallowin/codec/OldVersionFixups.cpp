/*
 * Brings settings read from older files into the shape of the current tree. The proxy repair takes
 * two steps: FallbackProxyProfiles picks the names once the profile list is read, and may rename a
 * profile there; FillEmptyProxyReferences then writes those names into the empty references of a
 * group or account. The remaining functions each convert one old field or record and share no
 * state with the others.
 */
#include "ssh2/tallowin/codec/OldVersionFixups.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <memory>
#include <string>

namespace {

constexpr char DefaultProfileName[] = "Default";
constexpr char16_t AllOthersAccount[] = u"<<all others>>";
constexpr char16_t OutOfMemoryNaming[] = u"out of memory while naming the unnamed proxy profile";

bool IsEmpty(const DuDarString& text) { return text.size() == 0; }

// The first of "Default", "Default0", "Default1", ... that no profile bears.
DuDarString FreeDefaultName(const ProxyProfileList& profiles)
{
    DuDarString name(DefaultProfileName);
    // The name is rebuilt from the base on each pass, so digits do not pile up. With "Default" and
    // "Default0" taken, the body runs for 0 and 1 and "Default1" is returned.
    for (DWORD number = 0; profiles.FindByName(name) != nullptr; ++number) {
        name = DuDarString(DefaultProfileName);
        name.append(std::to_string(number).c_str());
    }
    return name;
}

// Replaces the unnamed profile, if any, by a copy under the first free default name, which takes
// the next id and its sorted place; that name, or empty.
DuDarString NameUnnamedProfile(ProxyProfileList& profiles)
{
    const ProxyProfile* unnamed = profiles.FindByName(DuDarString());
    if (unnamed == nullptr)
        return {};
    DuDarString name = FreeDefaultName(profiles);
    // The copy must be made before EraseByName, since unnamed points to an entry of the list.
    std::unique_ptr<ProxyProfile> renamed(profiles.CloneEntry(unnamed));
    if (!renamed || renamed->m_allocFailure != 0)
        throw CfgEncDec::CEncodeDecodeException(OutOfMemoryNaming);
    renamed->m_profileName = name;
    profiles.EraseByName(DuDarString());
    // The unique_ptr still owns the copy here, so a refused insertion frees it when the exception
    // leaves.
    if (profiles.AddEntry(renamed.get()) != InsertDone)
        throw CfgEncDec::CEncodeDecodeException(OutOfMemoryNaming);
    renamed.release();  // the list's now
    return name;
}

DuDarString DefaultOrFirstProfile(const ProxyProfileList& profiles)
{
    DuDarString name(DefaultProfileName);
    if (profiles.FindByName(name) != nullptr)
        return name;
    // An empty list gives an empty name, which later fills in nothing.
    return profiles.EntryCount() != 0 ? profiles.ElementAt(0)->m_profileName : DuDarString();
}

} // namespace

void ApplyOldLogLevel(LoggingSection& logging, BYTE level)
{
    logging.m_eventLogLevel = level;
    logging.m_logFileLevel = level;
    logging.m_eventLogEventList.SetToLogLevel(level);
    // Has to follow SetToLogLevel, or the log file would get the selection from before the level
    // was applied.
    logging.m_logFileEventList = logging.m_eventLogEventList;
}

std::optional<std::u16string> LogDirOfOldLogPath(const std::u16string& path)
{
    const size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return std::nullopt;
    // "\app.log" gives "\" rather than an empty directory; this case also keeps the index
    // separator - 1 below in range.
    if (separator == 0)
        return path.substr(0, 1);
    if (path[separator - 1] == u':')
        return path.substr(0, separator + 1);
    // "C:\logs\app.log" has its last separator at index 7 and gives "C:\logs".
    return path.substr(0, separator);
}

EmptyProxyReferenceNames FallbackProxyProfiles(ProxyProfileList& profiles, const SettingsVersion& version)
{
    if (version.Before("3.28")) {
        // Empty when the file had no unnamed profile; the empty references then stay empty.
        const DuDarString renamed = NameUnnamedProfile(profiles);
        return {renamed, renamed};
    }
    if (version.Is("3.28")) {
        const DuDarString fallback = DefaultOrFirstProfile(profiles);
        return {fallback, fallback};
    }
    return {};
}

template <class Record>
void FillEmptyProxyReferences(Record& record, const EmptyProxyReferenceNames& names)
{
    // The reference argument picks the field to fill, because connect rules keep it inside m_instr
    // and client-to-server rules hold it directly.
    auto fill = [](auto& rules, const DuDarString& name, auto reference) {
        if (IsEmpty(name))
            return;
        for (DWORD i = 0; i < rules.EntryCount(); ++i) {
            DuDarString& text = reference(*rules.ElementAt(i));
            if (IsEmpty(text))
                text = name;
        }
    };
    auto connectReference = [](auto& rule) -> DuDarString& { return rule.m_instr.m_proxyProfile; };
    fill(record.m_connectRules.m_ipRules, names.connect, connectReference);
    fill(record.m_connectRules.m_dnsNameRules, names.connect, connectReference);
    fill(record.m_srvSideFwding.m_c2s, names.c2s,
         [](SrvSideC2SRule& rule) -> DuDarString& { return rule.m_sProxyProfile; });
}

// The template's body is in this source file, so the record types used elsewhere are instantiated
// here; a further type needs its own line.
template void FillEmptyProxyReferences<Group>(Group&, const EmptyProxyReferenceNames&);
template void FillEmptyProxyReferences<Account>(Account&, const EmptyProxyReferenceNames&);

void ConvertOldEveryoneGroup(WinGroupList& groups, const std::u16string& everyoneName)
{
    const int index = groups.FindLocalGroup(everyoneName);
    if (index < 0)
        return;
    Group& group = *groups.ElementAt(index);
    group.m_groupType = GroupEveryone;
    group.m_winDomain.clear();
    group.m_group.clear();
    WinGroupList::Entry* removed = nullptr;
    // The type and names were changed in place, so the entry may no longer stand where the list's
    // order wants it. The entry taken out, if there is one, comes back for deletion; deleting null
    // does nothing.
    groups.RepositionEntry(static_cast<DWORD>(index), removed);
    delete removed;  // a clash or an equal neighbour
}

bool KeepOldWinAccount(const Account& account, WinGroupList& groups, const SettingsVersion& version)
{
    if (version.AtLeast("3.28"))
        return true;
    if (account.m_winAccount.empty())
        return false;
    if (version.AtLeast("3.27") || account.m_winAccount != AllOthersAccount)
        return true;
    // The groups must have been read before the accounts for this to find its target. A permission
    // value other than No counts as allowed.
    if (groups.EntryCount() != 0)
        groups.ElementAt(0)->m_loginAllowed = account.m_loginAllowed != No;
    return false;
}
