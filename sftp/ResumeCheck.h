// Whether an existing target may be resumed: by size and newlines first, then by the content of
// its first and last 1000 bytes against the source.
#pragma once

#include "sftp/DravoManager3.h"

#include "foundation/KvLibFile.h"

#include <string>

namespace SFTP {

struct LocalSide {
    KvLib::FileHandle* file = nullptr; // open for reading; only the content stage reads it
    uint64_t size = 0;
    std::string newline;
};

struct RemoteSide {
    const std::string* handle = nullptr; // open for reading; only the content stage reads it
    uint64_t size = 0;
    std::string newline;
    bool textMode = false;
};

enum class ResumeStage { Size, Content };

// A ResumeReason. The content stage throws SftpStatus for a refused remote read and
// KvLib::FileException for a failed local one; the local file position is 0 afterwards.
uint32_t CheckResume(DravoManager3& manager, const TransferRequestBase& request, bool upload, const LocalSide& local,
                     const RemoteSide& remote, ResumeStage stage);

// Reads length bytes at offset of the remote file (fewer at its end); SftpStatus for a refusal.
std::string ReadRemote(DravoManager3& manager, const TransferRequestBase& request, const std::string& handle,
                       uint64_t offset, uint32_t length);

} // namespace SFTP
