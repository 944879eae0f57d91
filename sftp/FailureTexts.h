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

// The action line of one single file operation: the action text before the path, the error
// prefix before the failure's text.
struct ActionReportTexts {
    const char16_t* action;
    const char16_t* errorPrefix;
};

inline constexpr ActionReportTexts kRemoteMkdirReport{u"creating remote directory", u"Error creating remote directory:"};
inline constexpr ActionReportTexts kRemoteRmdirReport{u"removing remote directory", u"Error removing remote directory:"};
inline constexpr ActionReportTexts kRemoteRemoveReport{u"removing remote file", u"Error removing remote file:"};
inline constexpr ActionReportTexts kRemoteChmodReport{u"changing remote mode on", u"Error changing remote mode:"};
inline constexpr ActionReportTexts kRemoteChownReport{u"changing remote owner on", u"Error changing remote owner:"};
inline constexpr ActionReportTexts kRemoteChgrpReport{u"changing remote group on", u"Error changing remote group:"};
inline constexpr ActionReportTexts kChownLookupFailureReport{
    u"changing remote owner on", u"Failed to change remote owner. Error getting existing owner/group:"};
inline constexpr ActionReportTexts kChgrpLookupFailureReport{
    u"changing remote group on", u"Failed to change remote group. Error getting existing owner/group:"};
inline constexpr ActionReportTexts kLocalMkdirReport{u"creating local directory", u"Error creating local directory:"};
inline constexpr ActionReportTexts kLocalRmdirReport{u"removing local directory", u"Error removing local directory:"};
inline constexpr ActionReportTexts kLocalRemoveReport{u"removing local file", u"Error removing local file:"};

} // namespace SFTP
