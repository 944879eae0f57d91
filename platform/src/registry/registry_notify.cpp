// RegNotifyChangeKeyValue: a waiter polls the key's change counter in the store, so changes made by other
// processes are seen as well as this process's own. The wait also ends when the key handle is closed.
#include <windows.h>

#include "registry/registry_keys.h"

#include <chrono>
#include <thread>

namespace platform::registry {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Polls until the counter moves, the key is deleted or the handle is closed.
void AwaitChange(HKEY key, KeyId id, bool subtree, std::int64_t start)
{
    for (;;) {
        std::this_thread::sleep_for(kPollInterval);
        std::int64_t now = start;
        if (!IsKeyHandleOpen(key) || Generation(id, subtree, now) != ERROR_SUCCESS || now != start)
            return;
    }
}

LONG Notify(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL asynchronous)
{
    constexpr DWORD kKnownFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                                    REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
    if ((filter & ~kKnownFilters) || (asynchronous && !event))
        return ERROR_INVALID_PARAMETER;
    KeyId id = 0;
    std::int64_t start = 0;
    LONG code = ResolveKey(key, KEY_NOTIFY, id);
    if (code == ERROR_SUCCESS)
        code = Generation(id, subtree != FALSE, start);
    if (code != ERROR_SUCCESS)
        return code;
    if (!asynchronous) {
        AwaitChange(key, id, subtree != FALSE, start);
        return ERROR_SUCCESS;
    }
    HANDLE own = nullptr; // keeps the event alive for the waiter
    if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return ERROR_INVALID_HANDLE;
    std::thread([=] {
        AwaitChange(key, id, subtree != FALSE, start);
        SetEvent(own);
        CloseHandle(own);
    }).detach();
    return ERROR_SUCCESS;
}

} // namespace
} // namespace platform::registry

LSTATUS WINAPI RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                                       BOOL fAsynchronous)
{
    return platform::registry::Finish(platform::registry::Notify(hKey, bWatchSubtree, dwNotifyFilter, hEvent,
                                                                 fAsynchronous));
}
