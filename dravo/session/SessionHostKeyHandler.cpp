/*
 * Judges a server's host key by asking one source after another and stopping at the first match.
 * The order is fingerprints and bare keys, listed host entries, the imported host-key file, then
 * the registry. The answer is 0 for a known key, 2 when an entry for the same server holds a
 * different key, and 1 when nothing is known. The file's entries are kept in importedHostKeys, and
 * importedHostKeyFile remembers which path they came from.
 */
#include "dravo/session/SessionHostKeyHandler.h"

#include "clientcfg/KeyImport.h"
#include "dravo/session/SessionText.h"
#include "foundation/KvLibPath.h"
#include "foundation/ReadFileLimited.h"

#include <algorithm>
#include <deque>

namespace {

// Tells whether the importer's entries came from a format that names hosts.
class HostKeyFileImportHandler : public HostKeyImportHandler {
public:
    // The flag belongs to the caller and must outlive the handler. Each callback overwrites it, so
    // the last format tried decides its value.
    explicit HostKeyFileImportHandler(bool* hasHostNames) : m_hasHostNames(hasHostNames) {}
    void OnTrySsh2File() override { *m_hasHostNames = false; }
    void OnTryOneLineKey() override { *m_hasHostNames = false; }
    void OnTryHexBlob() override { *m_hasHostNames = false; }
    void OnTryRawBlob() override { *m_hasHostNames = false; }
    void OnTryHostKeyRecords() override { *m_hasHostNames = true; }
    void OnTryHostKeyList() override { *m_hasHostNames = true; }

private:
    bool* m_hasHostNames;
};

// Accepts on a matching entry; a listed key for the same host, port and algorithm that differs
// marks the key changed.
bool MatchEntries(const std::vector<HostKeyEntry>& entries, const std::string& serverName,
                  const CryptoPP::SecByteBlock& blob, bool& changed)
{
    for (const HostKeyEntry& entry : entries) {
        if (HostKeyReference(entry).GetHexName() != serverName)
            continue;
        // A differing entry does not end the search. If the first entry for the server differs and
        // the second is equal, the result is still true, and the caller then ignores the changed
        // mark.
        if (entry.GetBlob() == blob)
            return true;
        changed = true;
    }
    return false;
}

} // namespace

SessionHostKeyHandler::SessionHostKeyHandler(const utf8string& host, DWORD port, const HostKeyAcceptSettings& settings,
                                             const cpstring& applicationName)
    : m_settings(settings)
{
    m_host = host;
    m_port = port;
    m_applicationName = applicationName;
}

int SessionHostKeyHandler::IsHostKeyKnown(const HostKeyEntry& entry)
{
    const CryptoPP::SecByteBlock blob = entry.GetBlob();
    const auto& md5 = m_settings.md5Fingerprints;
    const auto& bb = m_settings.bubbleBabbles;
    if (std::find(md5.begin(), md5.end(), ascstring(entry.GetMd5Fingerprint().c_str())) != md5.end() ||
        std::find(bb.begin(), bb.end(), ascstring(entry.GetBubbleBabble().c_str())) != bb.end() ||
        std::find(m_settings.keyBlobs.begin(), m_settings.keyBlobs.end(), blob) != m_settings.keyBlobs.end())
        return 0;
    const std::string serverName = HostKeyReference(entry).GetHexName();
    // Shared by both MatchEntries calls, which set it but never clear it, so a mismatch in the
    // first list still counts after the second.
    bool changed = false;
    if (MatchEntries(m_settings.hostKeyEntries, serverName, blob, changed))
        return 0;
    // Imports once for each path. With no file configured both strings are empty and nothing is
    // read.
    if (m_settings.hostKeyFile != importedHostKeyFile)
        ImportHostKeyFile(entry);
    if (MatchEntries(importedHostKeys, serverName, blob, changed))
        return 0;
    if (m_settings.noRegistry)
        return changed ? 2 : 1;
    const int stored = UiHostKeyHandler::IsHostKeyKnown(entry);
    // A clear answer from the store stands. Otherwise a mismatch found earlier must still turn
    // "unknown" into "changed".
    if (stored == 0 || stored == 2)
        return stored;
    return changed ? 2 : 1;
}

void SessionHostKeyHandler::ImportHostKeyFile(const HostKeyEntry& server)
{
    importedHostKeys.clear();
    try {
        CryptoPP::SecByteBlock content;
        ReadWholeFileByPath(content, m_settings.hostKeyFile, KeyFileSizeLimit, true);
        std::deque<HostKeyEntry> imported;
        bool hasHostNames = false;
        HostKeyFileImportHandler handler(&hasHostNames);
        ImportHostKeys(imported, content, handler);
        content.CleanNew(0);
        for (HostKeyEntry& entry : imported) {
            // Such formats carry a key but no host, so the entry takes the host and port of the
            // server being judged; without them MatchEntries could not match it by name.
            if (!hasHostNames) {
                entry.host = server.host;
                entry.port = server.port;
            }
            importedHostKeys.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        ReportHostKeyFileImportFailure(m_settings.hostKeyFile, e);
    }
    // Set after a failure too, so an unreadable file gives one warning and is not tried again for
    // the next key.
    importedHostKeyFile = m_settings.hostKeyFile;
}

void SessionHostKeyHandler::ReportHostKeyFileImportFailure(const widestring& path, const std::exception& e)
{
    widestring text(u"Importing host key file '");
    text.append(path).append(u"' failed. Reason: ").append(MakeSentence(WideFromAnsi(e.what()), SentenceAll));
    m_console.WriteMessage(text, MessageWarning);
}
