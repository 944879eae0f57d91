// The settings file on disk: read whole into memory, and replaced whole through a temporary file
// of the saving process in the same directory, so a failed save leaves the previous file as it was
// and processes saving at once leave the whole file of one of them. A new file is
// readable and writable by its owner alone; a replaced one keeps its permissions.
#pragma once

#include <windows.h>

#include <string>

// The most bytes a settings file may hold; Load reads no more, Save refuses to write more.
inline constexpr DWORD SettingsFileLimit = 512000;

// Each returns an empty text on success, else the status text of the failure.
//
// Reads at most SettingsFileLimit bytes of the file, opened without sharing.
std::u16string ReadSettingsFile(const std::string& ansiPath, std::string& bytes);
// Refuses bytes over the limit and a target that cannot be opened for writing (read-only, held
// open by a program that denies writing, missing directory) before anything is written; then
// writes and flushes a new owner-only temporary file (the path, ".saving-" and the process id) and
// puts it in place of the target, which hands it its permissions.
std::u16string WriteSettingsFile(const std::string& ansiPath, const std::string& bytes);
