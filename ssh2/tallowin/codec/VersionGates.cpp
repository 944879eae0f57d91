/*
 * Turns the three-way result of CompareSettingsVersions into yes or no; Before and From build on
 * AtLeast.
 */
#include "ssh2/tallowin/codec/VersionGates.h"

#include "ssh2/tallowin/codec/SettingsHeader.h"

bool SettingsVersion::AtLeast(const char* gate) const { return CompareSettingsVersions(m_text, gate) >= 0; }

bool SettingsVersion::Is(const char* gate) const { return CompareSettingsVersions(m_text, gate) == 0; }
