// The sentences with which the command-line client reports failed file operations: operation
// codes of the engine's failure records, listing failures, and the hints towards -r and -o.
#pragma once

#include "foundation/TextClasses.h"
#include "sftp/TransferInterface.h"

#include <cstdint>

namespace SFTP {

// "Opening remote file failed." and its kin; "Cannot resume file." for 1; "Unexpected error
// occured." for a code outside the table.
widestring OperationFailureText(uint32_t operation);
widestring ListFailureText(uint32_t operation);
// The hint towards -r and -o for an existing target, or an empty text. The record's request
// must still be valid (it is during the failure callback).
widestring TransferFailureHint(const TransferInterface::FailureInfo& failure, bool download);
// The sentence, ":" and the error text when there is one, then the hint.
widestring TransferFailureText(const TransferInterface::FailureInfo& failure, bool download);

} // namespace SFTP
