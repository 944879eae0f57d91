// DravoManager3's own members, which the listing, the download and the upload share: the abort
// exception and check, the wait for a reply beside the abort event, the dispatch by direction and
// the default mode.
#include "sftp/DravoManager3.h"

#include "foundation/KvLibWait.h"
#include "ssh2/sshlib/VersionInfo.h"

namespace SFTP {

DravoManager3::Abort::Abort() : TException(cpstring("Operation aborted", cpstring::UpToZero, GetACP())) {}

DravoManager3::~DravoManager3()
{
    CloseAll();
}

TransferMode DravoManager3::DefaultTransferMode() const
{
    if (Version() < 4 || SSH::IsWindowsServer(GetServerSoftware()))
        return Binary;
    return AutoStd;
}

void DravoManager3::Transfer(TransferSettings& settings, TransferInterface& sink)
{
    if (settings.m_direction != 0)
        Upload(settings, sink);
    else
        Download(settings, sink);
}

void DravoManager3::CheckAbort(const TransferRequestBase& request)
{
    KvLib::Wait wait;
    DWORD result = 0;
    wait.WaitForSingle(request.m_abortEvent.Get(), 0, result);
    if (result == 0)
        throw Abort();
}

void DravoManager3::WaitForReplyOrAbort(const TransferRequestBase& request, const PendingRequest& pending)
{
    KvLib::Wait wait;
    DWORD index = 0;
    wait.Wait(request.m_abortEvent.Get(), pending.ReplyEvent(), false, index);
    if (index == 0)
        throw Abort();
}

} // namespace SFTP
