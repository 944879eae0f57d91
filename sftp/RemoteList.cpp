// Listing one remote directory, or a whole tree breadth first, with READDIR requests pipelined;
// entries go to the sink as each NAME reply arrives.
#include "sftp/DravoManager3.h"

#include "sftp/EngineSupport.h"
#include "sftp/SftpConstants.h"
#include "sftp/TransferWindow.h"

#include "foundation/PathText.h"
#include "foundation/TextConversion.h"

#include <deque>

namespace SFTP {

namespace {

using ListFailure = ListInterface::FailureInfo;

class ListJob {
public:
    ListJob(DravoManager3& manager, const ListRequest& request, ListInterface& sink)
        : m_manager(manager), m_request(request), m_sink(sink)
    {
        m_basic.request = &m_request;
        m_basic.manager = &manager;
        m_basic.root = request.m_directory;
        m_basic.directory = request.m_directory;
    }
    void Run();

private:
    void ListAll();
    void ListDirectory();
    void ReadEntries(const std::string& handle);
    void CloseDirectory();
    ListFailure StatusFailure(uint32_t operation, const SftpStatus& status, bool withMessage) const;
    void CheckAbort() const { DravoManager3::CheckAbort(m_request); }

    DravoManager3& m_manager;
    ListRequest m_request;
    ListInterface& m_sink;
    ListInterface::BasicInfo m_basic;
    std::deque<widestring> m_queued;
    std::unique_ptr<PendingRequest> m_opendir;
};

ListFailure ListJob::StatusFailure(uint32_t operation, const SftpStatus& status, bool withMessage) const
{
    ListFailure failure;
    static_cast<ListInterface::BasicInfo&>(failure) = m_basic;
    failure.operation = operation;
    failure.text = StatusFailureText(status, withMessage);
    failure.hasStatus = true;
    failure.code = status.code;
    return failure;
}

void ListJob::CloseDirectory()
{
    if (!m_opendir)
        return;
    if (!m_opendir->Abandon()) {
        PendingRequest close;
        m_manager.IssueClose(m_opendir->Handle()->handle, close);
    }
    m_opendir.reset();
}

void ListJob::ReadEntries(const std::string& handle)
{
    TransferWindow window(m_request.m_extraRequests);
    for (;;) {
        CheckAbort();
        while (window.HasRoom()) {
            PendingRequest readdir;
            m_manager.IssueReaddir(handle, readdir);
            window.Append(readdir, 0, 0);
        }
        PendingRequest& oldest = window.Oldest().request;
        DravoManager3::WaitForReplyOrAbort(m_request, oldest);
        if (const SftpStatus* status = ReplyStatus(oldest)) {
            if (status->code == FX_EOF)
                return;
            throw StatusFailure(OpReadRemoteDir, *status, false);
        }
        ListInterface::EntriesInfo info;
        static_cast<ListInterface::BasicInfo&>(info) = m_basic;
        for (const NameEntry& entry : oldest.Name()->entries) {
            const bool dots = entry.filename == u"." || entry.filename == u"..";
            if (entry.attrs.type == TYPE_DIRECTORY) {
                if (m_request.m_recursive && !dots)
                    m_queued.push_back(JoinPath(m_basic.relative, entry.filename, u'/'));
                if (m_request.m_skipDirectories)
                    continue;
            }
            info.entries.push_back(entry);
        }
        if (!info.entries.empty())
            Require(m_sink.OnEntries(info));
        window.RemoveOldest();
    }
}

void ListJob::ListDirectory()
{
    CheckAbort();
    m_opendir = std::make_unique<PendingRequest>();
    m_manager.IssueOpendir(m_basic.directory, *m_opendir);
    DravoManager3::WaitForReplyOrAbort(m_request, *m_opendir);
    if (const SftpStatus* status = ReplyStatus(*m_opendir))
        throw StatusFailure(OpOpenRemoteDir, *status, true);
    ReadEntries(m_opendir->Handle()->handle);
}

void ListJob::ListAll()
{
    for (;;) {
        try {
            ListDirectory();
        } catch (const ListFailure& failure) {
            Require(m_sink.OnListFailure(failure));
            if (failure.hasStatus && (failure.code == FX_NO_CONNECTION || failure.code == FX_CONNECTION_LOST))
                return;
        }
        if (m_queued.empty())
            return;
        CloseDirectory();
        m_basic.relative = m_queued.front();
        m_basic.directory = JoinPath(m_basic.root, m_basic.relative, u'/');
        Require(m_sink.OnDirectoryStart(m_basic));
        m_queued.pop_front();
    }
}

void ListJob::Run()
{
    const auto report = [this](ListFailure failure) {
        static_cast<ListInterface::BasicInfo&>(failure) = m_basic;
        if (!m_sink.OnListFailure(failure))
            m_basic.aborted = true;
    };
    try {
        try {
            Require(m_sink.OnListStart(m_basic));
            ListAll();
        } catch (const DravoManager3::Abort&) {
            m_basic.aborted = true;
        } catch (const std::exception& e) {
            ListFailure failure;
            failure.text = ToWideString(cpstring(e.what(), cpstring::UpToZero, GetACP()));
            report(failure);
        } catch (...) {
            report(ListFailure());
        }
    } catch (...) {
        m_basic.aborted = true;
    }
    try {
        CloseDirectory();
    } catch (...) {
    }
    try {
        m_sink.OnListEnd(m_basic);
    } catch (...) {
    }
}

} // namespace

void DravoManager3::List(ListRequest& request, ListInterface& sink)
{
    ListJob(*this, request, sink).Run();
}

} // namespace SFTP
