// The blocking forms of the requests the engine only issues: each waits for the reply and returns
// its status (DravoManager2::AwaitOutcome).
#pragma once

#include "sftp/DravoManager2.h"

namespace RemoteRequests {

SFTP::SftpStatus MakeDir(SFTP::DravoManager2& session, const widestring& path);
SFTP::SftpStatus RemoveDir(SFTP::DravoManager2& session, const widestring& path);
SFTP::SftpStatus Remove(SFTP::DravoManager2& session, const widestring& path);
SFTP::SftpStatus SetStat(SFTP::DravoManager2& session, const widestring& path, const SFTP::FileAttributes& attributes);
SFTP::SftpStatus Close(SFTP::DravoManager2& session, const std::string& handle);

} // namespace RemoteRequests
