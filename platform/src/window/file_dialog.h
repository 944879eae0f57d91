// Runs a common dialog: the test responder answers it when one is set, else a file dialog is shown.
#pragma once

#include <window_layer.h>

namespace platform::window {

std::optional<std::string> RunFileDialog(const FileDialogRequest& request);

} // namespace platform::window
