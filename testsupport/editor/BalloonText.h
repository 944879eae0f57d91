// The balloon a running window shows at a control, read back as the user sees it. Shared by the
// page tests and the list window tests.
#pragma once

#include "ssh2/tallowin/pages/RootWindow.h"

#include <string>

namespace pagetest {

// The text of the balloon shown in the window, "" when none is shown.
std::string BalloonText(RootWindow& window);

} // namespace pagetest
