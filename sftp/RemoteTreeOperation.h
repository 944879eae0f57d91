// Commands over a remote name mask or a whole remote tree (ls -s, rm, chmod, chown, chgrp, get),
// each one listing driven by an operation: a header per directory, the entries that match the
// mask (with a case-insensitive fallback verified by LSTAT), an action per batch, and the
// listing failures. Requests the operations send are pipelined and reported in order.
#pragma once

#include "dravo/console/FileMask.h"
#include "dravo/console/UiConsole.h"
#include "sftp/DravoManager3.h"

#include <deque>
#include <string>
#include <vector>

// What the operations need of the command interpreter; the front end implements it.
class RemoteOperationHost {
public:
    virtual ~RemoteOperationHost() = default;
    virtual void RecordCommandFailure() = 0;
    // The action line of one finished request (OK, or the failure as a warning).
    virtual void RunRemoteAction(const widestring& action, const widestring& errorPrefix, const widestring& path,
                                 const SFTP::SftpStatus& status, bool missingIsSuccess) = 0;
    virtual void WriteColored(const widestring& text, const ColourMap& colours) = 0;
    virtual int32_t ConsoleWidth() = 0;
    virtual bool IsInteractive() = 0;
    // One download on the background queue with the background printer, or on the foreground
    // queue with the live printer.
    virtual void QueueDownload(const TransferSettings& settings, bool background) = 0;
};

class RemoteTreeOperation : public SFTP::ListInterface {
public:
    RemoteTreeOperation(const widestring& mask, RemoteOperationHost& host) : m_mask(mask), m_host(host) {}

    bool OnListStart(const BasicInfo& info) override;
    bool OnDirectoryStart(const BasicInfo& info) override;
    bool OnEntries(const EntriesInfo& info) override;
    bool OnListFailure(const FailureInfo& info) override;
    void OnListEnd(const BasicInfo&) override {}

protected:
    // The kept entries of one batch; false ends the listing.
    virtual bool ProcessEntries(const EntriesInfo&) { return true; }

    // The request window of the actions: one request per entry at most, reported in order.
    struct Action {
        SFTP::PendingRequest request;
        widestring path;
        widestring text;
        widestring errorPrefix;
    };
    // Services the window after an entry; more: entries of the batch remain. True once aborted.
    bool ServiceWindow(const BasicInfo& info, bool more);
    void Report(Action& action);
    void WriteHeader(const BasicInfo& info);
    static widestring Join(const widestring& directory, const widestring& name);

    FileMask m_mask;
    RemoteOperationHost& m_host;
    std::deque<Action> m_window;
    bool m_aborted = false;
};

// ls -s: the long names of the kept entries.
class RemoteListOperation : public RemoteTreeOperation {
public:
    using RemoteTreeOperation::RemoteTreeOperation;

protected:
    bool ProcessEntries(const EntriesInfo& info) override;
};

// chmod, chown, chgrp: SETSTAT of each kept entry; over a tree (-s), of each but symbolic links.
class RemoteAttributeOperation : public RemoteTreeOperation {
public:
    enum Kind { Mode = 0, OwnerAndGroup = 1, OwnerOnly = 2, GroupOnly = 3 };

protected:
    RemoteAttributeOperation(const widestring& mask, RemoteOperationHost& host, const SFTP::FileAttributes& attributes,
                             Kind kind)
        : RemoteTreeOperation(mask, host), m_attributes(attributes), m_kind(kind)
    {
    }
    bool ProcessEntries(const EntriesInfo& info) override;

private:
    SFTP::FileAttributes m_attributes;
    Kind m_kind;
};

// chmod: the permissions of the attributes.
class RemoteChmodOperation final : public RemoteAttributeOperation {
public:
    RemoteChmodOperation(const widestring& mask, RemoteOperationHost& host, const SFTP::FileAttributes& attributes)
        : RemoteAttributeOperation(mask, host, attributes, Mode)
    {
    }
};

// chown: the owner, and the group when the command named both; else each entry keeps its group.
class RemoteChownOperation final : public RemoteAttributeOperation {
public:
    RemoteChownOperation(const widestring& mask, RemoteOperationHost& host, const SFTP::FileAttributes& attributes,
                         bool withGroup)
        : RemoteAttributeOperation(mask, host, attributes, withGroup ? OwnerAndGroup : OwnerOnly)
    {
    }
};

// chgrp: the group; each entry keeps its owner.
class RemoteChgrpOperation final : public RemoteAttributeOperation {
public:
    RemoteChgrpOperation(const widestring& mask, RemoteOperationHost& host, const SFTP::FileAttributes& attributes)
        : RemoteAttributeOperation(mask, host, attributes, GroupOnly)
    {
    }
};

// rm: files as they are listed, then the directories met, the last met first.
class RemoteRemoveOperation : public RemoteTreeOperation {
public:
    using RemoteTreeOperation::RemoteTreeOperation;
    bool OnListStart(const BasicInfo& info) override;
    void OnListEnd(const BasicInfo& info) override;

protected:
    bool ProcessEntries(const EntriesInfo& info) override;

private:
    std::deque<widestring> m_directories;
};

// What get hands to its download operation: the foreground takes 3 extra requests and a 500 ms
// block target, the background 2 and 300 ms.
struct TransferCommandParameters {
    RemoteOperationHost* interpreter = nullptr;
    bool background = false;
    widestring mask;        // empty: every name
    widestring localTarget; // the local directory the listed directory becomes
    bool resume = false;
    bool overwrite = false;
    TransferMode mode = Binary;
    uint8_t extraRequests = 3;
    uint32_t targetBlockMs = 500;
};

// get of a mask or tree: one queued download per file, local paths built from the server's
// names only when every name is safe and the path stays under the local target directory.
class RemoteGetOperation : public RemoteTreeOperation {
public:
    explicit RemoteGetOperation(const TransferCommandParameters& parameters)
        : RemoteTreeOperation(parameters.mask, *parameters.interpreter), m_background(parameters.background),
          m_localBase(parameters.localTarget), m_resume(parameters.resume), m_overwrite(parameters.overwrite),
          m_mode(parameters.mode), m_extraRequests(parameters.extraRequests),
          m_targetBlockMs(parameters.targetBlockMs), m_localDir(parameters.localTarget)
    {
    }
    bool OnDirectoryStart(const BasicInfo& info) override;
    void OnListEnd(const BasicInfo& info) override;

    // True for a name that may become one local path component: not empty, not "." or "..",
    // without "/", "\", ":", NUL or another control character.
    static bool IsSafeLocalName(const widestring& name);

protected:
    bool ProcessEntries(const EntriesInfo& info) override;

private:
    void QueueTransferRequest(const widestring& localPath, const widestring& remotePath);
    void RefuseName(const widestring& name);

    bool m_background;
    widestring m_localBase;
    bool m_resume;
    bool m_overwrite;
    TransferMode m_mode;
    uint8_t m_extraRequests;
    uint32_t m_targetBlockMs;
    // The files to queue once the listing ends, in step.
    std::vector<widestring> m_localPaths;
    std::vector<widestring> m_remotePaths;
    widestring m_localDir;
    bool m_directoryUnsafe = false; // the directory being listed has no safe local counterpart
};
