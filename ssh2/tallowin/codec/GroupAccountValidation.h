// The checks of one group or account before settings are taken over, in order; the first that
// fails gives its message. Proxy profile references must name a profile of the tree exactly
// (byte for byte); the empty reference names none.
#pragma once

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <optional>
#include <string>

std::optional<std::u16string> FirstGroupFailure(const ProxyProfileList& profiles, const Group& group);
std::optional<std::u16string> FirstAccountFailure(const ProxyProfileList& profiles, const Account& account);
// The groups (Windows, then virtual), then the accounts (Windows, then virtual), in list order.
std::optional<std::u16string> FirstAccessListFailure(const SettingsRoot& tree);
