// The widget style of the layer's windows: the toolkit's own, with the parts drawn as the Windows
// controls show them where the two differ.
#pragma once

namespace platform::window {

// Gives the application the layer's style (once the application exists).
void ApplyWindowStyle();

} // namespace platform::window
