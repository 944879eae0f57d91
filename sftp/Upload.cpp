// Uploading one local file (or creating one remote directory): parents, open, size, source
// newline, new, resumed or overwritten target, pipelined writes with the adaptive block size,
// newline conversion, and the local modification time on the remote file.
#include "sftp/DravoManager3.h"

#include "sftp/Newline.h"
#include "sftp/ReadAhead.h"
#include "sftp/SftpConstants.h"
#include "sftp/TransferJob.h"
#include "sftp/TransferPaths.h"

#include "foundation/TextConversion.h"

#include <algorithm>
#include <utility>

namespace SFTP {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

class UploadJob : public TransferJob {
public:
    using TransferJob::TransferJob;

private:
    void CreateDirectories(const widestring& path) override;
    widestring TargetPath() const override { return m_settings.m_remotePath; }
    widestring TargetParent() const override { return RemoteParent(m_settings.m_remotePath); }
    void TransferFile() override;
    void DetectSourceNewline();
    uint64_t PrepareTarget();
    uint64_t ResumeTarget(uint32_t flags);
    void OpenTarget(uint32_t flags);
    void SendData(uint64_t start);
    // Reads and sends the next block; false at the end of the file.
    bool SendBlock(uint64_t& next);
    // Sends blocks while the window has room, its requests leaving together; true at the end of
    // the file.
    bool FillWindow(uint64_t& next);
    // While the window is full: the WRITE of the block at next, as SendBlock would issue it once
    // a reply frees a slot, encrypted ahead. Not with nothing read ahead or blocks converted, nor
    // while the block size moves, which would leave the request encrypted ahead unused.
    void EncryptNextBlock(uint64_t next);
    // The progress report, then the conversions of the blocks sent before it join the total.
    void ReportSent();
    void SetRemoteTime();

    std::unique_ptr<KvLib::FileHandle> m_local;
    std::unique_ptr<ReadAhead> m_source; // the data phase's reads of m_local
    uint64_t m_localSize = 0;
    std::string m_block; // the block being sent, kept between blocks
    uint32_t m_lastBlockSize = 0; // the block size at the last EncryptNextBlock
    // The conversions' change to the total since the last report: each report counts the blocks
    // whose fill came before the previous report, as when the reports preceded the refills.
    int64_t m_totalChange = 0;
};

void UploadJob::TransferFile()
{
    m_local = std::make_unique<KvLib::FileHandle>(m_settings.m_localPath, GENERIC_READ, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, kShareAll);
    if (m_local->Failed())
        throw WindowsFailure(m_basic, OpOpenLocal, m_local->ErrorCode());
    CheckAbort();
    m_local->GetSize(m_localSize);
    if (m_local->Failed())
        throw WindowsFailure(m_basic, OpLocalSize, m_local->ErrorCode());
    m_progress.total = m_localSize;
    DetectSourceNewline();
    const uint64_t start = PrepareTarget();
    CheckAbort();
    m_progress.converted = m_sourceNewline != m_targetNewline;
    m_progress.position = start;
    SendData(start);
}

void UploadJob::CreateDirectories(const widestring& path)
{
    if (path.empty() || path == u"." || path == u".." || path == u"/")
        return;
    PendingRequest stat;
    m_manager.IssueStat(path, 0, stat);
    DravoManager3::WaitForReplyOrAbort(m_settings, stat);
    if (const AttrsReply* attrs = stat.Attrs()) {
        const uint8_t type = attrs->attributes.type;
        if (type == TYPE_DIRECTORY || type == TYPE_SYMLINK || type == TYPE_UNKNOWN)
            return;
    }
    CreateDirectories(RemoteParent(path));
    FileAttributes attributes;
    attributes.type = TYPE_DIRECTORY;
    PendingRequest mkdir;
    m_manager.IssueMkdir(path, attributes, mkdir);
    DravoManager3::WaitForReplyOrAbort(m_settings, mkdir);
    if (const SftpStatus* status = mkdir.ReplyStatus(); status && status->code != FX_OK)
        throw StatusFailure(m_basic, OpCreateRemoteDir, *status, false);
    ReportCreated(path, false);
}

void UploadJob::DetectSourceNewline()
{
    const TransferMode mode = m_settings.m_mode;
    if (mode == Text) {
        m_sourceNewline = LocalNewline();
    } else if (mode != Binary && mode != Directory && m_localSize != 0) {
        CheckAbort();
        std::string sample(static_cast<size_t>(std::min<uint64_t>(m_localSize, NewlineSampleSize)), '\0');
        DWORD count = static_cast<DWORD>(sample.size());
        m_local->Read(sample.data(), count, 0, FILE_BEGIN);
        m_local->Seek(0, 0, FILE_BEGIN);
        if (m_local->Failed())
            throw WindowsFailure(m_basic, OpReadLocal, m_local->ErrorCode());
        sample.resize(count);
        m_sourceNewline = DetectNewline(sample);
    }
    if (m_sourceNewline.empty())
        return;
    if (mode == AutoLf)
        m_targetNewline = "\n";
    else if (mode == AutoStd || mode == Text)
        m_targetNewline = m_manager.GetNewline();
}

void UploadJob::OpenTarget(uint32_t flags)
{
    FileAttributes attributes;
    attributes.type = TYPE_REGULAR;
    m_manager.IssueOpen(m_settings.m_remotePath, flags, attributes, m_remote.Request());
    DravoManager3::WaitForReplyOrAbort(m_settings, m_remote.Request());
    if (const SftpStatus* status = m_remote.Request().ReplyStatus())
        throw StatusFailure(m_basic, OpOpenRemote, *status, true);
}

uint64_t UploadJob::PrepareTarget()
{
    const TransferMode mode = m_settings.m_mode;
    uint32_t flags = FXF_WRITE | FXF_CREAT;
    if (mode == Text || (mode == AutoStd && !m_sourceNewline.empty()))
        flags |= FXF_TEXT;
    m_textMode = (flags & FXF_TEXT) && TextModeAvailable();
    if (m_settings.m_resume) {
        try {
            return ResumeTarget(flags);
        } catch (const Failure& failure) {
            if (!m_settings.m_overwrite || IsConnectionFatal(failure))
                throw;
            Warn(failure);
            m_remote.Reset();
        }
    }
    OpenTarget(flags | (m_settings.m_overwrite ? FXF_TRUNC : FXF_EXCL));
    ReportCreated(m_settings.m_remotePath, true);
    return 0;
}

uint64_t UploadJob::ResumeTarget(uint32_t flags)
{
    PendingRequest stat;
    m_manager.IssueStat(m_settings.m_remotePath, ATTR_SIZE, stat);
    DravoManager3::WaitForReplyOrAbort(m_settings, stat);
    uint64_t remoteSize = 0;
    const SftpStatus* status = stat.ReplyStatus();
    const bool missing = status && status->code == FX_NO_SUCH_FILE;
    if (status && !missing)
        throw StatusFailure(m_basic, OpRemoteSize, *status, true);
    if (!missing) {
        if (!stat.Attrs()->attributes.hasSize)
            throw PlainFailure(m_basic, OpRemoteSize, widestring());
        remoteSize = stat.Attrs()->attributes.size;
    }
    LocalSide local{m_local.get(), m_localSize, m_sourceNewline};
    RemoteSide remote{nullptr, remoteSize, m_targetNewline, m_textMode};
    RequireResume(true, local, remote, ResumeStage::Size);
    // The content stage reads the remote file, so an existing one is opened for reading too.
    OpenTarget(missing ? flags | FXF_EXCL : flags | FXF_READ);
    if (missing)
        ReportCreated(m_settings.m_remotePath, true);
    remote.handle = &m_remote.Handle();
    RequireResume(true, local, remote, ResumeStage::Content);
    return remoteSize;
}

bool UploadJob::SendBlock(uint64_t& next)
{
    std::string& block = m_block;
    if (!m_source->Take(m_sizer.Size(), block))
        throw WindowsFailure(m_basic, OpReadLocal, m_local->ErrorCode());
    CheckAbort();
    const bool end = block.empty();
    if (end) {
        block.swap(m_carry);
    } else if (m_progress.converted) {
        m_totalChange += ConvertBlock(m_carry, block, m_sourceNewline, m_targetNewline);
    }
    if (!block.empty()) {
        PendingRequest write;
        m_manager.IssueWrite(m_remote.Handle(), next, reinterpret_cast<const BYTE*>(block.data()),
                             static_cast<uint32_t>(block.size()), write);
        m_window.Append(write, next, static_cast<uint32_t>(block.size()));
        // Advanced by the bytes sent in text mode too: a server that honours the text flag ignores
        // the offset, and one that ignores the flag would otherwise write every block over the last.
        next += block.size();
    }
    return !end;
}

void UploadJob::ReportSent()
{
    ReportProgress();
    m_progress.total = static_cast<uint64_t>(static_cast<int64_t>(m_progress.total) + m_totalChange);
    m_totalChange = 0;
}

bool UploadJob::FillWindow(uint64_t& next)
{
    DravoManager::RequestBatch batch(m_manager);
    for (;;) {
        if (!SendBlock(next))
            return true;
        if (!m_window.HasRoom())
            return false;
        CheckAbort();
    }
}

void UploadJob::EncryptNextBlock(uint64_t next)
{
    const uint32_t size = m_sizer.Size();
    const bool steady = size == std::exchange(m_lastBlockSize, size);
    if (!steady || m_progress.converted || m_window.HasRoom())
        return;
    const std::string_view block = m_source->Peek(size);
    if (!block.empty())
        m_manager.EncryptNextWrite(m_remote.Handle(), next, reinterpret_cast<const BYTE*>(block.data()),
                                   static_cast<uint32_t>(block.size()));
}

void UploadJob::SendData(uint64_t start)
{
    uint64_t next = start;
    m_timer.Restart();
    if (start != 0) {
        m_local->Seek(static_cast<DWORD>(start), static_cast<LONG>(start >> 32), FILE_BEGIN);
        if (m_local->Failed())
            throw WindowsFailure(m_basic, OpReadLocal, m_local->ErrorCode());
    }
    m_source = std::make_unique<ReadAhead>(*m_local);
    CheckAbort();
    bool atEnd = FillWindow(next);
    ReportSent(); // the start, once the first blocks have left
    for (;;) {
        if (atEnd && m_window.Empty()) {
            ReportFinished(); // an empty file sent no WRITE whose reply would have finished it
            SetRemoteTime();
            return;
        }
        CheckAbort();
        if (!atEnd) {
            m_source->Prefetch(m_sizer.Size());
            EncryptNextBlock(next);
        }
        AwaitOldest();
        WindowEntry& oldest = m_window.Oldest();
        const SftpStatus* status = oldest.request.ReplyStatus();
        if (status && status->code == FX_OK) {
            const uint32_t written = oldest.size;
            const bool last = atEnd && m_window.Count() == 1;
            m_window.RemoveOldest();
            // The slot is refilled before the reply is reported, as a download's before its data is
            // stored.
            if (!atEnd) {
                CheckAbort();
                atEnd = FillWindow(next);
            }
            m_progress.bytesTransferred += written;
            m_progress.position += written;
            m_progress.elapsedMs = m_timer.ElapsedMs();
            m_progress.finished = last;
            m_progress.total = last ? m_progress.position : std::max(m_progress.total, m_progress.position);
            ReportSent();
            continue;
        }
        const SftpStatus refused = status ? *status : SftpStatus(FX_FAILURE, widestring(), ascstring());
        if (!m_textMode) {
            // The file is cut back to the refused block; the reply is not awaited.
            FileAttributes size;
            size.type = TYPE_REGULAR;
            size.hasSize = true;
            size.size = oldest.offset;
            PendingRequest cut;
            m_manager.IssueFsetstat(m_remote.Handle(), size, cut);
        }
        throw StatusFailure(m_basic, OpWriteRemote, refused, false);
    }
}

void UploadJob::SetRemoteTime()
{
    FILETIME modified{};
    m_local->GetTime(nullptr, nullptr, &modified);
    if (m_local->Failed()) {
        Failure failure = WindowsFailure(m_basic, OpGetLocalTime, m_local->ErrorCode());
        failure.isError = false;
        throw failure;
    }
    CheckAbort();
    uint64_t seconds = 0;
    uint32_t nanoseconds = 0;
    if (!FileTimeToSftpTime(seconds, nanoseconds, modified))
        throw PlainFailure(m_basic, OpSetRemoteTime, ToWideString(ascstring("Converting to SFTP time format failed.")));
    FileAttributes times;
    times.type = TYPE_REGULAR;
    times.hasModifyTime = true;
    times.modifyTime = seconds;
    times.modifyTimeNs = nanoseconds;
    if (m_manager.Version() < 4) {
        times.hasAccessTime = true;
        times.accessTime = seconds;
    }
    PendingRequest fsetstat;
    m_manager.IssueFsetstat(m_remote.Handle(), times, fsetstat);
    DravoManager3::WaitForReplyOrAbort(m_settings, fsetstat);
    if (const SftpStatus* status = fsetstat.ReplyStatus(); status && status->code != FX_OK)
        throw StatusFailure(m_basic, OpSetRemoteTime, *status, true);
}

} // namespace

void DravoManager3::Upload(TransferSettings& settings, TransferInterface& sink)
{
    UploadJob(*this, settings, sink).Run();
}

} // namespace SFTP
