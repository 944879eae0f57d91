// Downloading one remote file (or creating one local directory): parents, open, size, source
// newline, new, resumed or overwritten target, pipelined reads with the adaptive block size,
// newline conversion, and the remote modification time on the local file.
#include "sftp/DravoManager3.h"

#include "sftp/Newline.h"
#include "sftp/SftpConstants.h"
#include "sftp/TransferJob.h"
#include "sftp/TransferPaths.h"

#include "foundation/KvLibDir.h"
#include "foundation/TextConversion.h"

#include <algorithm>

namespace SFTP {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A text-mode file's first READ asks this far past its end: a server that reads at the offsets
// asked answers it with EOF (no file grows this much during a transfer), one that honours the text
// flag streams and answers with the first bytes. Short replies cannot tell the two apart.
constexpr uint64_t kPastAnyEnd = uint64_t{1} << 40;

// How the server places a file's READs.
enum class ReadPlacement {
    AtOffsets,  // READs in flight at the offsets that follow; re-aimed after a short reply
    Probing,    // the text-mode probe is in flight, alone
    Streamed,   // the server ignores offsets: a short reply leaves the READs in flight as they are
    OneAtATime, // the probe was refused: one READ at a time, at the bytes received so far
};

class DownloadJob : public TransferJob {
public:
    using TransferJob::TransferJob;

private:
    void CreateDirectories(const widestring& path) override;
    widestring TargetPath() const override { return m_settings.m_localPath; }
    widestring TargetParent() const override { return LocalParent(m_settings.m_localPath); }
    void TransferFile() override;
    void OpenRemote();
    void GetRemoteAttributes();
    void DetectSourceNewline();
    uint64_t PrepareTarget();
    uint64_t ResumeTarget();
    void CreateTarget(DWORD access, DWORD disposition);
    // Pipelined READs until EOF, the start reported once the first have left; each reply's slot
    // is refilled before its data is stored.
    void ReceiveData(uint64_t start);
    // Fills the window with READs from next on (one while the placement allows no more).
    void RequestData(uint64_t& next);
    // The text-mode READ past the end that shows how the server places READs.
    void RequestProbe();
    // The placement the probe's reply shows: its status, or none for data.
    void LearnPlacement(const SftpStatus* status);
    // Converts, writes and reports one block received.
    void StoreData(const datavect<BYTE>& data);
    void WriteLocal(const void* bytes, size_t length);
    void WriteLocal(const std::string& bytes) { WriteLocal(bytes.data(), bytes.size()); }
    void SetLocalTime();

    FileAttributes m_attributes;
    std::unique_ptr<KvLib::FileHandle> m_local;
    ReadPlacement m_placement = ReadPlacement::AtOffsets;
};

void DownloadJob::TransferFile()
{
    OpenRemote();
    GetRemoteAttributes();
    DetectSourceNewline();
    const uint64_t start = PrepareTarget();
    CheckAbort();
    m_progress.converted = m_sourceNewline != m_targetNewline;
    m_progress.position = start;
    ReceiveData(start);
    SetLocalTime();
}

void DownloadJob::CreateDirectories(const widestring& path)
{
    const widestring local = LocalForm(path);
    if (local.empty() || local == u"." || local == u"..")
        return;
    DWORD attributes = 0;
    KvLib::GetFileAttributes<> probe(local, attributes);
    if (!probe.Failed() && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    CheckAbort();
    if (local.size() == 2 && local[1] == u':')
        throw WindowsFailure(m_basic, OpCreateLocalDir, ERROR_INVALID_DRIVE);
    CreateDirectories(LocalParent(local));
    CheckAbort();
    KvLib::CreateDirectory<> create(local);
    if (create.Failed())
        throw WindowsFailure(m_basic, OpCreateLocalDir, create.ErrorCode());
    ReportCreated(path, false);
}

void DownloadJob::OpenRemote()
{
    m_textMode = m_settings.m_mode == Text && TextModeAvailable();
    FileAttributes attributes;
    attributes.type = TYPE_REGULAR;
    const uint32_t flags = m_settings.m_mode == Text ? FXF_READ | FXF_TEXT : FXF_READ;
    m_manager.IssueOpen(m_settings.m_remotePath, flags, attributes, m_remote.Request());
    DravoManager3::WaitForReplyOrAbort(m_settings, m_remote.Request());
    if (const SftpStatus* status = m_remote.Request().ReplyStatus())
        throw StatusFailure(m_basic, OpOpenRemote, *status, true);
}

void DownloadJob::GetRemoteAttributes()
{
    PendingRequest fstat;
    m_manager.IssueFstat(m_remote.Handle(), ATTR_SIZE | ATTR_MODIFYTIME, fstat);
    DravoManager3::WaitForReplyOrAbort(m_settings, fstat);
    if (const SftpStatus* status = fstat.ReplyStatus())
        throw StatusFailure(m_basic, OpRemoteSize, *status, true);
    m_attributes = fstat.Attrs()->attributes;
    if (!m_attributes.hasSize)
        throw PlainFailure(m_basic, OpRemoteSize, widestring());
    m_progress.total = m_attributes.size;
}

void DownloadJob::DetectSourceNewline()
{
    const TransferMode mode = m_settings.m_mode;
    if (mode == Text) {
        m_sourceNewline = m_manager.GetNewline();
    } else if (mode != Binary && mode != Directory && m_attributes.size != 0) {
        CheckAbort();
        const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(m_attributes.size, NewlineSampleSize));
        PendingRequest read;
        m_manager.IssueRead(m_remote.Handle(), 0, length, read);
        m_window.Append(read, 0, length);
        DravoManager3::WaitForReplyOrAbort(m_settings, read);
        if (const SftpStatus* status = read.ReplyStatus()) {
            if (status->code != FX_EOF)
                throw StatusFailure(m_basic, OpReadRemote, *status, true);
        } else {
            const datavect<BYTE>& data = read.Data()->data;
            m_sourceNewline = DetectNewline(std::string(reinterpret_cast<const char*>(data.begin()), data.size()));
        }
    }
    if (!m_sourceNewline.empty())
        m_targetNewline = mode == Binary || mode == Directory ? std::string() : LocalNewline();
}

void DownloadJob::CreateTarget(DWORD access, DWORD disposition)
{
    m_local.reset();
    m_local = std::make_unique<KvLib::FileHandle>(m_settings.m_localPath, access, disposition, FILE_ATTRIBUTE_NORMAL,
                                                  kShareAll);
    if (m_local->Failed())
        throw WindowsFailure(m_basic, OpOpenLocal, m_local->ErrorCode());
}

uint64_t DownloadJob::PrepareTarget()
{
    if (m_settings.m_resume) {
        try {
            return ResumeTarget();
        } catch (const Failure& failure) {
            if (!m_settings.m_overwrite || IsConnectionFatal(failure))
                throw;
            Warn(failure);
            m_local.reset();
        }
    }
    if (m_settings.m_overwrite)
        CreateTarget(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    else
        CreateTarget(GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ReportCreated(m_settings.m_localPath, true);
    return 0;
}

uint64_t DownloadJob::ResumeTarget()
{
    LocalSide local{nullptr, 0, m_targetNewline};
    bool missing = false;
    {
        KvLib::FileHandle existing(m_settings.m_localPath, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, kShareAll);
        if (existing.Failed()) {
            if (existing.ErrorCode() != ERROR_FILE_NOT_FOUND)
                throw WindowsFailure(m_basic, OpLocalSize, existing.ErrorCode());
            missing = true;
        } else {
            existing.GetSize(local.size);
            if (existing.Failed())
                throw WindowsFailure(m_basic, OpLocalSize, existing.ErrorCode());
        }
    }
    RemoteSide remote{&m_remote.Handle(), m_attributes.size, m_sourceNewline, m_textMode};
    RequireResume(false, local, remote, ResumeStage::Size);
    CheckAbort();
    if (missing)
        CreateTarget(GENERIC_WRITE, CREATE_NEW);
    else
        CreateTarget(GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    local.file = m_local.get();
    if (missing)
        ReportCreated(m_settings.m_localPath, true);
    CheckAbort();
    RequireResume(false, local, remote, ResumeStage::Content);
    return local.size;
}

void DownloadJob::WriteLocal(const void* bytes, size_t length)
{
    if (length == 0)
        return;
    m_local->Write(bytes, static_cast<DWORD>(length));
    if (m_local->Failed())
        throw WindowsFailure(m_basic, OpWriteLocal, m_local->ErrorCode());
}

void DownloadJob::RequestData(uint64_t& next)
{
    DravoManager::RequestBatch batch(m_manager);
    while (m_window.HasRoom() && (m_placement != ReadPlacement::OneAtATime || m_window.Empty())) {
        PendingRequest read;
        const uint32_t size = m_sizer.Size();
        m_manager.IssueRead(m_remote.Handle(), next, size, read);
        m_window.Append(read, next, size);
        next += size;
    }
}

void DownloadJob::RequestProbe()
{
    m_placement = ReadPlacement::Probing;
    PendingRequest read;
    const uint64_t offset = m_attributes.size + kPastAnyEnd;
    m_manager.IssueRead(m_remote.Handle(), offset, m_sizer.Size(), read);
    m_window.Append(read, offset, m_sizer.Size());
}

void DownloadJob::LearnPlacement(const SftpStatus* status)
{
    if (!status)
        m_placement = ReadPlacement::Streamed;
    else
        m_placement = status->code == FX_EOF ? ReadPlacement::AtOffsets : ReadPlacement::OneAtATime;
}

void DownloadJob::ReceiveData(uint64_t start)
{
    uint64_t next = start;
    if (!m_window.Empty() && m_window.Oldest().offset == start) {
        m_window.DropAfterOldest();
        next = start + m_window.Oldest().size;
    } else {
        m_window.Clear();
    }
    m_timer.Restart();
    if (start != 0) {
        m_local->Seek(static_cast<DWORD>(start), static_cast<LONG>(start >> 32), FILE_BEGIN);
        if (m_local->Failed())
            throw WindowsFailure(m_basic, OpWriteLocal, m_local->ErrorCode());
    }
    CheckAbort();
    if (m_textMode)
        RequestProbe();
    else
        RequestData(next);
    ReportProgress(); // the start, once the first requests have left
    for (;;) {
        AwaitOldest();
        // The reply leaves the window first, so that its slot is refilled before the data is written.
        const WindowEntry oldest = m_window.Oldest();
        m_window.RemoveOldest();
        const SftpStatus* status = oldest.request.ReplyStatus();
        if (m_placement == ReadPlacement::Probing) {
            LearnPlacement(status);
            if (status) {
                // Nothing received: the file is read from its start, at offsets or one READ at a time.
                CheckAbort();
                RequestData(next);
                continue;
            }
            next += oldest.size; // where the offsets that a streaming server ignores go on
        }
        if (status) {
            if (status->code != FX_EOF)
                throw StatusFailure(m_basic, OpReadRemote, *status, false);
            WriteLocal(m_carry);
            m_progress.position += m_carry.size();
            m_carry.clear();
            ReportFinished();
            return;
        }
        const datavect<BYTE>& data = oldest.request.Data()->data;
        if (data.empty())
            throw StatusFailure(m_basic, OpReadRemote, SftpStatus(FX_FAILURE, widestring(), ascstring()), false);
        // A short reply leaves a streaming server's READs in flight, as their replies carry what
        // follows; READs at offsets are asked again from the reply's end.
        if (m_placement != ReadPlacement::Streamed && data.size() != oldest.size) {
            m_window.Clear();
            next = oldest.offset + data.size();
        }
        CheckAbort();
        RequestData(next);
        StoreData(data);
    }
}

void DownloadJob::StoreData(const datavect<BYTE>& data)
{
    m_progress.bytesTransferred += data.size();
    if (m_progress.converted) {
        std::string block(reinterpret_cast<const char*>(data.begin()), data.size());
        const int64_t change = ConvertBlock(m_carry, block, m_sourceNewline, m_targetNewline);
        m_progress.total = static_cast<uint64_t>(static_cast<int64_t>(m_progress.total) + change);
        WriteLocal(block);
        m_progress.position += block.size();
    } else {
        WriteLocal(data.begin(), data.size());
        m_progress.position += data.size();
    }
    m_progress.elapsedMs = m_timer.ElapsedMs();
    m_progress.total = std::max(m_progress.total, m_progress.position);
    ReportProgress();
}

void DownloadJob::SetLocalTime()
{
    if (!m_attributes.hasModifyTime)
        throw PlainFailure(m_basic, OpGetRemoteTime, widestring());
    FILETIME modified{};
    if (!SftpTimeToFileTime(modified, m_attributes.modifyTime,
                            m_attributes.hasSubsecondTimes ? m_attributes.modifyTimeNs : 0))
        throw PlainFailure(m_basic, OpSetLocalTime, ToWideString(ascstring("Converting to native time format failed.")));
    FILETIME created{};
    FILETIME accessed{};
    m_local->GetTime(&created, &accessed, nullptr);
    if (m_local->Failed()) {
        Failure failure = WindowsFailure(m_basic, OpGetLocalTime, m_local->ErrorCode());
        failure.isError = false;
        throw failure;
    }
    CheckAbort();
    m_local->SetTime(created, accessed, modified);
    if (m_local->Failed())
        throw WindowsFailure(m_basic, OpSetLocalTime, m_local->ErrorCode());
}

} // namespace

void DravoManager3::Download(TransferSettings& settings, TransferInterface& sink)
{
    DownloadJob(*this, settings, sink).Run();
}

} // namespace SFTP
