// The checks of a whole settings tree before it is taken over, in order; the first that fails
// gives its message.
#pragma once

#include "ssh2/tallowin/model/SettingsRoot.h"

#include <optional>
#include <string>

// The message of the first failed check, or nothing when every check passes.
std::optional<std::u16string> FirstSettingsFailure(const SettingsRoot& tree);
