// The transfer engine on top of the request layer: the remote listing, the download and the
// upload of one item, each reporting through its interface and letting no exception escape.
// Every call runs on its caller's thread; several may run at once on one session.
#pragma once

#include "sftp/DravoManager2.h"
#include "sftp/ListInterface.h"
#include "sftp/TransferInterface.h"
#include "sftp/TransferRequests.h"

namespace SFTP {

class TransferWindow;

class DravoManager3 : public DravoManager2 {
public:
    // Thrown by the abort check, the reply wait and wherever a callback answered false.
    class Abort : public TException {
    public:
        Abort();
    };

    DravoManager3(SSH::Manager& manager, uint32_t requestedVersion) : DravoManager2(manager, requestedVersion) {}
    ~DravoManager3() override;

    // Binary below version 4 or for a Windows server, AutoStd otherwise.
    TransferMode DefaultTransferMode() const;

    // The download (direction 0) or the upload of one item.
    void Transfer(TransferSettings& settings, TransferInterface& sink);
    void Download(TransferSettings& settings, TransferInterface& sink);
    void Upload(TransferSettings& settings, TransferInterface& sink);
    // One remote directory, or a whole tree breadth first.
    void List(ListRequest& request, ListInterface& sink);

    // Throws Abort when the event is set.
    static void CheckAbort(const TransferRequestBase& request);
    // Waits for the reply or the abort event (which wins); throws Abort for the latter.
    static void WaitForReplyOrAbort(const TransferRequestBase& request, const PendingRequest& pending);
};

} // namespace SFTP
