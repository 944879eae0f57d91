// dravo's host-key judge: the fingerprints, keys and host-key file of the command line are
// consulted before the registry store, which -noRegistry keeps out; -unat forbids the question.
#pragma once

#include "clientcfg/SessionSettingsGroups.h"
#include "dravo/session/UiHostKeyHandler.h"

#include <vector>

class SessionHostKeyHandler : public ClientLib::UiHostKeyHandler {
public:
    SessionHostKeyHandler(const utf8string& host, DWORD port, const HostKeyAcceptSettings& settings,
                          const cpstring& applicationName);

    int IsHostKeyKnown(const HostKeyEntry& entry) override;
    bool CanSaveHostKeys() override { return !m_settings.noRegistry; }
    bool CanPrompt() override { return !m_settings.unattended; }
    virtual void ReportHostKeyFileImportFailure(const widestring& path, const std::exception& e);

    std::vector<HostKeyEntry> importedHostKeys;
    widestring importedHostKeyFile;

private:
    void ImportHostKeyFile(const HostKeyEntry& server);
    HostKeyAcceptSettings m_settings;
};
