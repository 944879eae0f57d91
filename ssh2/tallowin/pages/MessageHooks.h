// The main window's two message hooks and the five per-thread values they read: the message-filter
// hook translates the main window's accelerators inside the modal dialog loop, and the get-message
// hook gives keyboard navigation to the modeless entry editor windows.
#pragma once

#include <windows.h>

#include <vector>

// Installs both hooks for the calling thread, creates the accelerator table and records the main
// window and its list of modeless windows. Raises CryptoPP::OS_Error "Error setting window hook." or
// "Error creating accelerator table.".
void InstallMainWindowHooks(HWND mainWindow, std::vector<HWND>* modelessWindows);
// Unhooks both hooks, destroys the table and clears the five values.
void RemoveMainWindowHooks();

// The main window of the calling thread, and its list of modeless windows; null when none runs.
HWND AcceleratorTarget();
std::vector<HWND>* ModelessDialogList();

LRESULT CALLBACK AcceleratorHookProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogMessageHookProc(int code, WPARAM wParam, LPARAM lParam);
