// Listing one remote directory, or a whole tree breadth first, with READDIR requests pipelined;
// entries go to the sink as each NAME reply arrives.
#include "sftp/DravoManager3.h"

#include "sftp/EntryPoint.h"
#include "sftp/FailureRecords.h"
#include "sftp/RemoteHandle.h"
#include "sftp/SftpConstants.h"
#include "sftp/TransferWindow.h"

#include "foundation/PathText.h"

#include <deque>

namespace SFTP {

namespace {

// One run of a listing. m_basic describes the directory being listed and is what the sink sees;
// its request pointer refers to this object's own copy of the request. m_queued holds the
// directories still to visit, as paths relative to the root.
class ListJob {
public:
    ListJob(DravoManager3& manager, const ListRequest& request, ListInterface& sink)
        : m_manager(manager), m_request(request), m_sink(sink), m_opendir(manager)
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
    void CheckAbort() const { DravoManager3::CheckAbort(m_request); }

    DravoManager3& m_manager;
    ListRequest m_request;
    ListInterface& m_sink;
    ListInterface::BasicInfo m_basic;
    std::deque<widestring> m_queued;
    RemoteHandle m_opendir; // the directory being listed
};

// READDIR requests carry no position, so identical ones can be sent ahead; the replies are taken
// in the order of sending. The first EOF ends the directory, and requests still in the window are
// then not awaited here.
void ListJob::ReadEntries(const std::string& handle)
{
    TransferWindow window(m_request.m_extraRequests);
    for (;;) {
        CheckAbort();
        {
            DravoManager::RequestBatch batch(m_manager);
            while (window.HasRoom()) {
                PendingRequest readdir;
                m_manager.IssueReaddir(handle, readdir);
                window.Append(readdir, 0, 0);
            }
        }
        PendingRequest& oldest = window.Oldest().request;
        DravoManager3::WaitForReplyOrAbort(m_request, oldest);
        if (const SftpStatus* status = oldest.ReplyStatus()) {
            if (status->code == FX_EOF)
                return;
            throw StatusFailure(m_basic, OpReadRemoteDir, *status, false);
        }
        ListInterface::EntriesInfo info;
        static_cast<ListInterface::BasicInfo&>(info) = m_basic;
        for (const NameEntry& entry : oldest.Name()->entries) {
            // Queuing "." or ".." would list the same directory or its parent again and again.
            // They still go to the sink unless directories are skipped.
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
        // Done last, because oldest refers to the request inside the window.
        window.RemoveOldest();
    }
}

void ListJob::ListDirectory()
{
    CheckAbort();
    // Gives each OPENDIR a fresh request, since the previous one still holds its old reply.
    m_opendir.Reset();
    m_manager.IssueOpendir(m_basic.directory, m_opendir.Request());
    DravoManager3::WaitForReplyOrAbort(m_request, m_opendir.Request());
    if (const SftpStatus* status = m_opendir.Request().ReplyStatus())
        throw StatusFailure(m_basic, OpOpenRemoteDir, *status, true);
    ReadEntries(m_opendir.Handle());
}

// Subdirectories join the queue at the back and are taken from the front: a root with a and b,
// where a contains c, is visited as root, a, b, a/c. A failed directory is reported and the walk
// goes on with the next, unless the failure is fatal to the connection.
void ListJob::ListAll()
{
    for (;;) {
        try {
            ListDirectory();
        } catch (const ListFailure& failure) {
            Require(m_sink.OnListFailure(failure));
            if (IsConnectionFatal(failure))
                return;
        }
        if (m_queued.empty())
            return;
        // Closes the finished directory before the sink hears of the next one.
        m_opendir.Release();
        m_basic.relative = m_queued.front();
        m_basic.directory = JoinPath(m_basic.root, m_basic.relative, u'/');
        Require(m_sink.OnDirectoryStart(m_basic));
        m_queued.pop_front();
    }
}

void ListJob::Run()
{
    RunEntryPoint<ListFailure>(m_basic, [this] {
        Require(m_sink.OnListStart(m_basic));
        ListAll();
    }, [this](const ListFailure& failure) { return m_sink.OnListFailure(failure); });
    // Comes before OnListEnd, as a sink may act on the listed directories there:
    // RemoteRemoveOperation sends its RMDIR requests from it.
    m_opendir.Release();
    try {
        // An exception from OnListEnd stops here and does not reach the caller of List.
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
