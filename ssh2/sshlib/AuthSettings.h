// The authentication part of a session's parameters: whether the user may be asked anything,
// whether the server's banner is shown and whether the method menu may be offered.
#pragma once

namespace SSH {

struct UiAuthSettings {
    bool unattended = false;
    bool noBanner = false;
    bool noMethodMenu = false;
};

} // namespace SSH
