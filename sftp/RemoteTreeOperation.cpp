/*
 * Turns the callbacks of a remote listing into console operations: printing entries, changing mode
 * or owner, deleting, and queuing downloads. OnEntries filters each page by the mask and passes
 * what is left to the operation's ProcessEntries. Changes and removals go out as pipelined
 * requests kept in m_window, and ServiceWindow reports their results from the front, in the order
 * of sending. When the listing's abort event is seen, m_aborted stops further sending, but replies
 * still due are awaited and reported. Directory removals and download queuing are left to
 * OnListEnd.
 */
#include "sftp/RemoteTreeOperation.h"

#include "dravo/console/MessagePrinting.h"
#include "foundation/KvLibWait.h"
#include "foundation/PathText.h"
#include "foundation/TextConversion.h"
#include "sftp/FailureTexts.h"
#include "sftp/SftpConstants.h"

namespace {

widestring Wide(const char* ascii)
{
    return ToWideString(ascstring(ascii));
}

// A line of plain text with one part in the path colour.
void WriteWithPath(RemoteOperationHost& host, const widestring& before, const widestring& path, const widestring& after)
{
    // The key is the text position from which a colour holds. With "listing remote directory " in
    // front, colour 2 starts at 25 and colour 0 returns after the path. An empty path gives both
    // entries the same key, and the later 0 wins.
    ColourMap colours{{0, 0}};
    colours[static_cast<uint32_t>(before.size())] = 2;
    colours[static_cast<uint32_t>(before.size() + path.size())] = 0;
    widestring text = before;
    text += path;
    text += after;
    host.WriteColored(text, colours);
}

uint8_t ExtraRequests(const SFTP::ListInterface::BasicInfo& info)
{
    return info.request->m_extraRequests;
}

// Waits for the reply or the listing's abort event (which wins); false for the abort.
bool WaitOrAbort(const SFTP::ListInterface::BasicInfo& info, const SFTP::PendingRequest& request)
{
    KvLib::Wait wait;
    DWORD index = 0;
    // The abort event is passed first, so index 0 stands for it.
    wait.Wait(info.request->m_abortEvent.Get(), request.ReplyEvent(), false, index);
    return index != 0;
}

bool IsDots(const widestring& name)
{
    return name == u"." || name == u"..";
}

} // namespace

widestring RemoteTreeOperation::Join(const widestring& directory, const widestring& name)
{
    return JoinPath(directory, name, u'/');
}

void RemoteTreeOperation::WriteHeader(const BasicInfo& info)
{
    const int32_t width = m_host.ConsoleWidth();
    WriteWithPath(m_host, Wide("listing remote directory "), FormatColumns(info.directory, width - 19, Wide("...")),
                  Wide("\n"));
}

bool RemoteTreeOperation::OnListStart(const BasicInfo& info)
{
    WriteHeader(info);
    return true;
}

bool RemoteTreeOperation::OnDirectoryStart(const BasicInfo& info)
{
    m_host.WriteColored(Wide("\n"), ColourMap{{0, 0}});
    WriteHeader(info);
    return true;
}

// Selects the entries the mask accepts, in the server's order. A name that matches with the second
// argument true is taken as it is. One that matches only with false is checked by an LSTAT on the
// name Match returned, and it is dropped if that does not exist or is of another type. False means
// the listing was aborted; the page's selection is then not processed.
bool RemoteTreeOperation::OnEntries(const EntriesInfo& info)
{
    struct Waiting {
        SFTP::NameEntry entry;
        bool verify;
        SFTP::PendingRequest request;
    };
    EntriesInfo selected;
    static_cast<BasicInfo&>(selected) = info;
    std::deque<Waiting> waiting;
    const uint8_t limit = ExtraRequests(info);
    // Moves entries from the front of the queue to the selection, waiting for verifications.
    const auto drain = [&]() -> bool {
        Waiting& first = waiting.front();
        if (first.verify) {
            if (!WaitOrAbort(info, first.request))
                return false;
            // Only a clear answer drops the entry. Any other status, such as a denied permission,
            // keeps it.
            bool keep = true;
            if (const SFTP::StatusReply* status = first.request.Status())
                keep = status->status.code != SFTP::FX_NO_SUCH_FILE;
            else if (const SFTP::AttrsReply* attrs = first.request.Attrs())
                keep = attrs->attributes.type == first.entry.attrs.type;
            if (keep)
                selected.entries.push_back(first.entry);
        } else {
            selected.entries.push_back(first.entry);
        }
        waiting.pop_front();
        // Entries queued behind a verification merely to keep the order need no wait and follow at
        // once. Afterwards the queue is empty or starts with an entry under verification.
        while (!waiting.empty() && !waiting.front().verify) {
            selected.entries.push_back(waiting.front().entry);
            waiting.pop_front();
        }
        return true;
    };
    for (const SFTP::NameEntry& entry : info.entries) {
        // Bounds the LSTATs under way: with a limit of 4 the queue reaches five entries, and the
        // next one has to wait for the front. Entries queued without a check count as well.
        while (waiting.size() > limit)
            if (!drain())
                return false;
        if (!m_mask.Match(entry.filename, true).empty()) {
            // With verifications pending, a plain match has to queue behind them, or it would
            // overtake earlier entries.
            if (waiting.empty())
                selected.entries.push_back(entry);
            else
                waiting.push_back({entry, false, SFTP::PendingRequest()});
            continue;
        }
        const widestring matched = m_mask.Match(entry.filename, false);
        if (matched.empty())
            continue;
        Waiting verification{entry, true, SFTP::PendingRequest()};
        info.manager->IssueLstat(Join(info.directory, matched), 0, verification.request);
        // The queued copy shares the request's state, so the reply reaches it although the local
        // object goes away.
        waiting.push_back(verification);
    }
    while (!waiting.empty())
        if (!drain())
            return false;
    return selected.entries.empty() ? true : ProcessEntries(selected);
}

bool RemoteTreeOperation::OnListFailure(const FailureInfo& info)
{
    m_host.RecordCommandFailure();
    widestring text = SFTP::ListFailureText(info.operation);
    if (!text.empty() && !info.text.empty()) {
        // The text's last character gives way to a colon: a text like "It failed." with the detail
        // "Denied" reads "It failed: Denied".
        text.back() = u':';
        text += u' ';
        text += info.text;
    }
    PrintMessage(text, 1);
    // True lets ListAll go on with the next queued directory.
    return true;
}

void RemoteTreeOperation::Report(Action& action)
{
    const SFTP::StatusReply* reply = action.request.Status();
    // A reply that is not a STATUS counts as a failure, so that it is not reported as a success.
    const SFTP::SftpStatus status = reply ? reply->status : SFTP::SftpStatus(SFTP::FX_FAILURE, widestring(), ascstring());
    m_host.RunRemoteAction(action.text, action.errorPrefix, action.path, status, false);
}

// Takes finished actions from the front of the window and returns m_aborted. With more set it
// handles at most the front action and returns, so that the caller can send the next request;
// without it, the loop runs until the window is empty. Once aborted it also empties the window,
// whatever more says.
bool RemoteTreeOperation::ServiceWindow(const BasicInfo& info, bool more)
{
    const uint8_t limit = ExtraRequests(info);
    while (!m_window.empty()) {
        Action& first = m_window.front();
        bool ready = false;
        // These requests are already with the server and may take effect, so their results are
        // still awaited, now without regard to the abort event.
        if (m_aborted) {
            KvLib::Wait wait;
            wait.Wait(first.request.ReplyEvent());
            // With a limit of 4, the fourth outstanding action makes the caller wait for the
            // oldest. A limit of 0 or 1 means one request at a time.
            ready = true;
        } else if (m_window.size() >= limit || !more) {
            // A full window, or the last entry of the batch: wait rather than poll.
            ready = WaitOrAbort(info, first.request);
            // The action stays in the window, and the next round waits for its reply alone.
            m_aborted = !ready;
        } else {
            // Type 0 means that no reply is stored yet; the action is then left for a later call.
            ready = first.request.ReplyType() != 0;
        }
        if (ready) {
            Report(first);
            m_window.pop_front();
        }
        if (!m_aborted) {
            bool signalled = false;
            // Looked at in each round, because a reply that is already there would otherwise let
            // the work go on past an abort.
            info.request->m_abortEvent.IsSignaled(signalled);
            m_aborted = signalled;
        }
        if (!m_aborted && more)
            break;
    }
    return m_aborted;
}

bool RemoteListOperation::ProcessEntries(const EntriesInfo& info)
{
    for (const SFTP::NameEntry& entry : info.entries) {
        widestring line = entry.longname;
        line += u'\n';
        m_host.WriteColored(line, ColourMap{{0, 0}});
    }
    return true;
}

// Sends one SETSTAT per entry and reports the results through the window. For a change of only the
// owner or only the group, the other half is taken from the entry's own attributes.
bool RemoteAttributeOperation::ProcessEntries(const EntriesInfo& info)
{
    const bool owner = m_kind == OwnerAndGroup || m_kind == OwnerOnly;
    const SFTP::ActionReportTexts& texts = m_kind == Mode ? SFTP::kRemoteChmodReport
                                           : owner        ? SFTP::kRemoteChownReport
                                                          : SFTP::kRemoteChgrpReport;
    const widestring text = texts.action;
    const widestring prefix = texts.errorPrefix;
    const bool v4 = info.manager->Version() >= 4;
    // The server follows a link it is asked to change: a tree's links are left alone, so that the
    // change stays inside the tree.
    const bool skipLinks = info.request->m_recursive;
    for (size_t i = 0; i < info.entries.size() && !m_aborted; ++i) {
        const SFTP::NameEntry& entry = info.entries[i];
        const bool more = i + 1 < info.entries.size();
        if (!IsDots(entry.filename) && !(skipLinks && entry.attrs.type == SFTP::TYPE_SYMLINK)) {
            const widestring path = Join(info.directory, entry.filename);
            // m_attributes is reused for all entries, so the fields that depend on the entry are
            // set anew before each request.
            m_attributes.type = entry.attrs.type;
            bool known = true;
            if (m_kind == OwnerOnly || m_kind == GroupOnly) {
                // Owner and group travel as a pair, as names from version 4 on and as numbers
                // below it. Setting uid 1000 on a file with gid 50 has to send 1000 and 50, so
                // without the listed gid no request can be built.
                known = v4 ? entry.attrs.hasOwnerGroup : entry.attrs.hasUidGid;
                if (known && v4)
                    (m_kind == OwnerOnly ? m_attributes.group : m_attributes.owner) =
                        m_kind == OwnerOnly ? entry.attrs.group : entry.attrs.owner;
                if (known && !v4)
                    (m_kind == OwnerOnly ? m_attributes.gid : m_attributes.uid) =
                        m_kind == OwnerOnly ? entry.attrs.gid : entry.attrs.uid;
            }
            if (known) {
                Action action{SFTP::PendingRequest(), path, text, prefix};
                info.manager->IssueSetstat(path, m_attributes, action.request);
                m_window.push_back(action);
            } else {
                // Nothing was sent for this entry, so the failure is reported directly with a
                // status made up here.
                m_host.RunRemoteAction(text,
                                       m_kind == OwnerOnly ? SFTP::kChownLookupFailureReport.errorPrefix
                                                           : SFTP::kChgrpLookupFailureReport.errorPrefix,
                                       path, SFTP::SftpStatus(SFTP::FX_OP_UNSUPPORTED, widestring(), ascstring()),
                                       false);
            }
        }
        // Called for skipped entries too, so that replies are still collected and the last entry
        // empties the window.
        ServiceWindow(info, more);
    }
    while (!m_window.empty())
        ServiceWindow(info, false);
    return !m_aborted;
}

bool RemoteRemoveOperation::OnListStart(const BasicInfo& info)
{
    WriteHeader(info);
    // Paths left from an earlier listing must not be removed by this one.
    m_directories.clear();
    return true;
}

bool RemoteRemoveOperation::ProcessEntries(const EntriesInfo& info)
{
    for (size_t i = 0; i < info.entries.size() && !m_aborted; ++i) {
        const SFTP::NameEntry& entry = info.entries[i];
        if (!IsDots(entry.filename)) {
            const widestring path = Join(info.directory, entry.filename);
            if (entry.attrs.type == SFTP::TYPE_DIRECTORY) {
                // A directory can go only when it is empty, so it is noted here and removed in
                // OnListEnd; other entries are removed at once.
                m_directories.push_back(path);
            } else {
                Action action{SFTP::PendingRequest(), path, SFTP::kRemoteRemoveReport.action,
                              SFTP::kRemoteRemoveReport.errorPrefix};
                info.manager->IssueRemove(path, action.request);
                m_window.push_back(action);
            }
        }
        ServiceWindow(info, i + 1 < info.entries.size());
    }
    while (!m_window.empty())
        ServiceWindow(info, false);
    return !m_aborted;
}

void RemoteRemoveOperation::OnListEnd(const BasicInfo& info)
{
    // After an abort the contents may be only partly removed, so no directory is touched.
    if (info.aborted || m_aborted)
        return;
    if (!m_directories.empty())
        m_host.WriteColored(Wide("\n"), ColourMap{{0, 0}});
    while (!m_directories.empty() && !m_aborted) {
        // The listing is breadth first, so a parent is noted before its children. Taking from the
        // back turns a, b, a/c into a/c, b, a.
        const widestring path = m_directories.back();
        m_directories.pop_back();
        Action action{SFTP::PendingRequest(), path, SFTP::kRemoteRmdirReport.action,
                      SFTP::kRemoteRmdirReport.errorPrefix};
        info.manager->IssueRmdir(path, action.request);
        m_window.push_back(action);
        ServiceWindow(info, !m_directories.empty());
    }
    while (!m_window.empty())
        ServiceWindow(info, false);
}

// Accepts a name only if it can stand as a single component of a local path. A backslash is an
// ordinary character on many servers but a separator on Windows, and a colon can name a drive or a
// stream there: "..\x" and "C:x" would both leave the target directory.
bool RemoteGetOperation::IsSafeLocalName(const widestring& name)
{
    if (name.empty() || IsDots(name))
        return false;
    for (WCHAR c : name)
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':')
            return false;
    return true;
}

void RemoteGetOperation::RefuseName(const widestring& name)
{
    m_host.RecordCommandFailure();
    widestring text = Wide("Skipping a remote name that cannot be a local file name: ");
    // Control characters are shown as question marks, so that a server's name cannot steer the
    // console.
    for (WCHAR c : name)
        text += c < 0x20 || c == 0x7F ? u'?' : c;
    PrintMessage(text, 1);
}

bool RemoteGetOperation::OnDirectoryStart(const BasicInfo& info)
{
    RemoteTreeOperation::OnDirectoryStart(info);
    // Every component of the relative path came from the server as a directory name.
    m_localDir = m_localBase;
    m_directoryUnsafe = false;
    for (const widestring& component : SplitList(info.relative, u'/')) {
        if (!IsSafeLocalName(component)) {
            // Makes ProcessEntries pass over this directory's files. Its subdirectories are still
            // visited, but their relative paths contain the same component and are refused as
            // well.
            m_directoryUnsafe = true;
            RefuseName(info.relative);
            break;
        }
        m_localDir = JoinPath(m_localDir, component, u'/');
    }
    return true;
}

// Only collects the path pairs; OnListEnd queues the transfers.
bool RemoteGetOperation::ProcessEntries(const EntriesInfo& info)
{
    if (m_directoryUnsafe)
        return true;
    const int32_t width = m_host.ConsoleWidth();
    for (const SFTP::NameEntry& entry : info.entries) {
        if (entry.attrs.type == SFTP::TYPE_DIRECTORY)
            continue;
        if (!IsSafeLocalName(entry.filename)) {
            RefuseName(entry.filename);
            continue;
        }
        const widestring remote = Join(info.directory, entry.filename);
        const widestring local = JoinPath(m_localDir, entry.filename, u'/');
        if (entry.attrs.type == SFTP::TYPE_SYMLINK) {
            SFTP::PendingRequest stat;
            // STAT follows the link, so this gives the type of its target. A link to a directory
            // is skipped, while one whose target cannot be read is queued, and the transfer meets
            // the error.
            info.manager->IssueStat(remote, 0, stat);
            if (!WaitOrAbort(info, stat))
                return false;
            if (const SFTP::AttrsReply* attrs = stat.Attrs(); attrs && attrs->attributes.type == SFTP::TYPE_DIRECTORY)
                continue;
        }
        // The two lists run in parallel: OnListEnd pairs them by index, so they must grow
        // together.
        m_localPaths.push_back(local);
        m_remotePaths.push_back(remote);
        WriteWithPath(m_host, Wide("queuing file "), FormatColumns(remote, width - 14, Wide("...")), Wide("\n"));
    }
    return true;
}

void RemoteGetOperation::OnListEnd(const BasicInfo&)
{
    if (!m_localPaths.empty()) {
        m_host.WriteColored(Wide("\n"), ColourMap{{0, 0}});
        if (!m_background && m_host.IsInteractive())
            m_host.WriteColored(Wide("Press [Esc] to cancel the transfer.\n\n"), ColourMap{{0, 0}});
    }
    for (size_t i = 0; i < m_localPaths.size(); ++i)
        QueueTransferRequest(m_localPaths[i], m_remotePaths[i]);
    m_localPaths.clear();
    m_remotePaths.clear();
    // ListJob calls OnDirectoryStart for subdirectories but not for the root, whose files rely on
    // m_localDir being the base already.
    m_localDir = m_localBase;
}

void RemoteGetOperation::QueueTransferRequest(const widestring& localPath, const widestring& remotePath)
{
    TransferSettings settings;
    settings.m_mode = m_mode;
    settings.m_resume = m_resume;
    settings.m_overwrite = m_overwrite;
    settings.m_targetBlockMs = m_targetBlockMs;
    settings.m_extraRequests = m_extraRequests;
    settings.m_direction = 0;
    settings.m_localPath = localPath;
    settings.m_remotePath = remotePath;
    m_host.QueueDownload(settings, m_background);
}
