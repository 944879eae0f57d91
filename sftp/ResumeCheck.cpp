/*
 * Decides whether a partly transferred target can be continued, going from cheap tests to costly
 * ones. CheckResume compares sizes, text mode and newlines without any I/O, and only the content
 * stage reads both files through ReadRemote and ReadLocal. The first difference settles the
 * answer.
 */
#include "sftp/ResumeCheck.h"

#include "sftp/Newline.h"
#include "sftp/SftpConstants.h"

#include <algorithm>

namespace SFTP {

namespace {

constexpr uint64_t kCompared = 1000;

std::string ReadLocal(KvLib::FileHandle& file, uint64_t offset, uint32_t length)
{
    std::string bytes(length, '\0');
    DWORD count = length;
    file.Read(bytes.data(), count, static_cast<LONGLONG>(offset), FILE_BEGIN);
    if (file.Failed())
        throw KvLib::FileException(file);
    // Read leaves the number of bytes it got in count, so a file that ends early gives a shorter
    // string.
    bytes.resize(count);
    return bytes;
}

} // namespace

std::string ReadRemote(DravoManager3& manager, const TransferRequestBase& request, const std::string& handle,
                       uint64_t offset, uint32_t length)
{
    std::string bytes;
    while (bytes.size() < length) {
        DravoManager3::CheckAbort(request);
        PendingRequest read;
        // Each request starts after the bytes already held: if 600 of 1000 arrive, the next asks
        // for 400 at offset + 600.
        manager.IssueRead(handle, offset + bytes.size(), length - static_cast<uint32_t>(bytes.size()), read);
        DravoManager3::WaitForReplyOrAbort(request, read);
        if (const StatusReply* status = read.Status()) {
            if (status->status.code == FX_EOF)
                break;
            throw status->status;
        }
        const datavect<BYTE>& data = read.Data()->data;
        // Without this an empty reply would repeat the same request forever.
        if (data.empty())
            break;
        bytes.append(reinterpret_cast<const char*>(data.begin()), data.size());
    }
    return bytes;
}

uint32_t CheckResume(DravoManager3& manager, const TransferRequestBase& request, bool upload, const LocalSide& local,
                     const RemoteSide& remote, ResumeStage stage)
{
    DravoManager3::CheckAbort(request);
    const uint64_t target = upload ? remote.size : local.size;
    const uint64_t source = upload ? local.size : remote.size;
    // An empty target has nothing to compare, so it passes even in text mode or with differing
    // newlines.
    if (target == 0)
        return ResumeAvailable;
    if (remote.textMode)
        return ResumeTextMode;
    if (target > source)
        return ResumeTargetLarger;
    if (remote.newline != local.newline)
        return ResumeNeedsConversion;
    if (stage == ResumeStage::Size)
        return ResumeAvailable;

    struct Range {
        uint64_t offset;
        uint64_t length;
    };
    std::vector<Range> ranges = {{0, std::min(target, kCompared)}};
    if (target > kCompared) {
        // Starts no earlier than 1000, so the ranges never overlap: a target of 1500 gives 0-999
        // and 1000-1499, one of 5000 gives 0-999 and 4000-4999.
        const uint64_t from = std::max(kCompared, target - kCompared);
        ranges.push_back({from, target - from});
    }
    bool same = true;
    for (const Range& range : ranges) {
        const uint32_t length = static_cast<uint32_t>(range.length);
        const std::string remoteBytes = ReadRemote(manager, request, *remote.handle, range.offset, length);
        const std::string localBytes = ReadLocal(*local.file, range.offset, length);
        // A short read on one side also counts as a difference, because the lengths are compared
        // too.
        if (remoteBytes != localBytes) {
            same = false;
            break;
        }
    }
    local.file->Seek(0, 0, FILE_BEGIN);
    return same ? ResumeAvailable : ResumeFilesDiffer;
}

} // namespace SFTP
