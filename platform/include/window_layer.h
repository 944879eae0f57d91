// Services of the window layer for programs and their tests, beyond the Win32 calls.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace platform {

// Called for every MessageBeep with its type; nullptr: beeps are silent. Returns the previous observer.
using BeepObserver = void (*)(UINT type);
BeepObserver SetBeepObserver(BeepObserver observer);

// Message boxes become window-system dialogs (a window program calls this once at start); console
// programs keep the standard-error box.
void UseWindowMessageBoxes();

// The widget behind a window, for tests that grab and probe what it shows; null for no window.
QWidget* WidgetOfWindow(HWND window);

// A common dialog that the program opens: GetOpenFileNameA, or SHBrowseForFolderA (`folder`). Texts are ANSI.
struct FileDialogRequest {
    bool folder = false;
    HWND owner = nullptr;
    std::string title;                                        // empty: the dialog's own
    std::vector<std::pair<std::string, std::string>> filters; // (description, patterns) of an open-file dialog
    std::string initialDirectory;
    std::string initialFile;
};
// The path chosen (ANSI), or nullopt for Cancel.
using FileDialogResponder = std::function<std::optional<std::string>(const FileDialogRequest&)>;
// Answers the dialogs in place of the user (tests); empty: the dialogs are shown. Returns the previous one.
FileDialogResponder SetFileDialogResponder(FileDialogResponder responder);

} // namespace platform
