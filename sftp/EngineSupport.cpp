/*
 * Supplies the steps that both transfer directions share: building failure records, giving up a
 * remote handle, finding parent paths and waiting for a reply. The record builders copy the
 * transfer's running state and add the cause, ready to be thrown. RemoteHandle and the reply
 * handler divide the closing of a handle between them, depending on whether the reply or the
 * release comes first.
 */
#include "sftp/EngineSupport.h"

#include "foundation/KvLibResult.h"
#include "foundation/PathText.h"

namespace SFTP {

widestring StatusFailureText(const SftpStatus& status, bool withMessage)
{
    widestring text = SftpStatus::CodeTextWide(status.code);
    if (withMessage && !status.message.empty()) {
        text += u' ';
        text += status.message;
    }
    return text;
}

Failure StatusFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                      bool withMessage)
{
    Failure failure;
    // Assigns just the base part of the record, so the failure fields have to be filled separately
    // below.
    static_cast<TransferInterface::BasicInfo&>(failure) = basic;
    failure.operation = operation;
    failure.text = StatusFailureText(status, withMessage);
    failure.hasStatus = true;
    failure.code = status.code;
    return failure;
}

Failure WindowsFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, DWORD error)
{
    Failure failure;
    static_cast<TransferInterface::BasicInfo&>(failure) = basic;
    failure.operation = operation;
    failure.text = DescribeWindowsError(error);
    failure.hasWindowsError = true;
    failure.code = error;
    return failure;
}

Failure PlainFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const widestring& text)
{
    Failure failure;
    static_cast<TransferInterface::BasicInfo&>(failure) = basic;
    failure.operation = operation;
    failure.text = text;
    return failure;
}

bool IsConnectionFatal(const Failure& failure)
{
    // The flag is needed because code may also hold a Windows error: error 6 there is an invalid
    // handle, not a lost connection.
    return failure.hasStatus && (failure.code == FX_NO_CONNECTION || failure.code == FX_CONNECTION_LOST);
}

const SftpStatus* ReplyStatus(const PendingRequest& request)
{
    // The pointer leads into the stored reply, so it is valid only while the request keeps that
    // reply.
    const StatusReply* reply = request.Status();
    return reply ? &reply->status : nullptr;
}

void RemoteHandle::Release()
{
    if (!m_held)
        return;
    // Cleared first, so the destructor does nothing after an explicit release; Reset sets it
    // again.
    m_held = false;
    if (m_request.Abandon())
        return; // no handle yet: the reply handler closes one that arrives later
    // Release also runs from the destructor, where an escaping exception would end the program.
    try {
        PendingRequest close;
        m_manager.IssueClose(m_request.Handle()->handle, close);
    } catch (...) {
    }
}

widestring LocalForm(const widestring& path)
{
    widestring local = path;
    for (WCHAR& c : local)
        if (c == u'\\')
            c = u'/';
    return local;
}

widestring RemoteParent(const widestring& path)
{
    // Only '/' counts here: "a\b" gives an empty parent, whereas LocalParent converts it to "a/b"
    // first.
    if (path.find(u'/') == widestring::npos)
        return widestring();
    return SplitPath(path, u'/').parent;
}

widestring LocalParent(const widestring& path)
{
    return RemoteParent(LocalForm(path));
}

void AwaitOldest(const TransferRequestBase& request, TransferWindow& window, BlockSizer& sizer)
{
    // Measures the time spent blocked, not the round trip, so a reply already there counts as
    // about 0 ms. The window must hold a request, and an abort throws before the sizer gets a
    // sample.
    Stopwatch wait;
    DravoManager3::WaitForReplyOrAbort(request, window.Oldest().request);
    sizer.OnReply(wait.ElapsedMs(), window.Oldest().size);
}

} // namespace SFTP
