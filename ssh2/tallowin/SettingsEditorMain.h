// The settings editor's start-up: the command line, the settings file loaded (or created with
// -createNew), the working tree edited in the modal main window, and the file saved on OK. Every
// failure ends in one owner-less message box. Exit codes: 0 saved on OK, 1 cancelled or failed, 2 usage.
#pragma once

#include <windows.h>

extern const char kSettingsEditorUsage[];
extern const char kSettingsEditorBoxTitle[];

// commandLine: the whole command line, the program name first.
int SettingsEditorMain(HINSTANCE instance, LPWSTR commandLine);

// The main window's rectangle for a work area (null when it cannot be read: 800 x 500 is taken).
struct MainWindowRect {
    INT x, y, width, height;
};
MainWindowRect MainWindowRectFor(const SIZE* workArea);
