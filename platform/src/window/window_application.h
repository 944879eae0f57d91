// The widget application behind the layer, made on first use.
#pragma once

namespace platform::window {

// Creates the application once (dialog fonts pinned through the layer's fontconfig file) and installs
// the window-system message box.
void EnsureApplication();

} // namespace platform::window
