// The failure records of the listing, the download and the upload: built where a step fails,
// thrown, and caught at the entry point (EntryPoint.h), which reports them through the sink.
#pragma once

#include "sftp/ListInterface.h"
#include "sftp/SftpStatus.h"
#include "sftp/TransferInterface.h"

#include <windows.h>

namespace SFTP {

using Failure = TransferInterface::FailureInfo;
using ListFailure = ListInterface::FailureInfo;

// The status code's text, with a blank and the server's message when withMessage and there is one.
widestring StatusFailureText(const SftpStatus& status, bool withMessage);
// A failed request: the status's text (StatusFailureText), its code, hasStatus.
Failure StatusFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                      bool withMessage);
ListFailure StatusFailure(const ListInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                          bool withMessage);
// A failed local call: the system's text of the error, its code, hasWindowsError.
Failure WindowsFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, DWORD error);
// Any other failure: the text alone.
Failure PlainFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const widestring& text);
// Connection-fatal: status 6 or 7.
bool IsConnectionFatal(const Failure& failure);
bool IsConnectionFatal(const ListFailure& failure);

} // namespace SFTP
