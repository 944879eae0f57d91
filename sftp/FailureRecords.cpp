/*
 * Builds the failure records of listings and transfers from one set of templates, so both kinds
 * are filled alike. The public overloads choose the record type, NewRecord fills the common
 * fields, and the cause is added on top. A flag tells whether the code is a server status or a
 * Windows error, and the test for a lost connection depends on it.
 */
#include "sftp/FailureRecords.h"

#include "foundation/KvLibResult.h"
#include "sftp/SftpConstants.h"

namespace SFTP {

namespace {

// The listing's and the transfers' records share these fields.
template <class Record, class Basic>
Record NewRecord(const Basic& basic, uint32_t operation, const widestring& text)
{
    Record failure;
    // Copies the state as it is when the step fails; RunEntryPoint copies it again before
    // reporting, so the sink sees the later state.
    static_cast<Basic&>(failure) = basic;
    failure.operation = operation;
    failure.text = text;
    return failure;
}

template <class Record, class Basic>
Record StatusRecord(const Basic& basic, uint32_t operation, const SftpStatus& status, bool withMessage)
{
    // Record cannot be deduced from the arguments and is named by the caller, while Basic follows
    // from the argument.
    Record failure = NewRecord<Record>(basic, operation, StatusFailureText(status, withMessage));
    failure.hasStatus = true;
    failure.code = status.code;
    return failure;
}

template <class Record>
bool IsFatal(const Record& failure)
{
    // Without the flag, a Windows error numbered 6 or 7 would pass for a lost connection.
    return failure.hasStatus && (failure.code == FX_NO_CONNECTION || failure.code == FX_CONNECTION_LOST);
}

} // namespace

widestring StatusFailureText(const SftpStatus& status, bool withMessage)
{
    widestring text = SftpStatus::CodeTextWide(status.code);
    // An empty message adds nothing, so the text never ends in a stray blank.
    if (withMessage && !status.message.empty()) {
        text += u' ';
        text += status.message;
    }
    return text;
}

Failure StatusFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                      bool withMessage)
{
    return StatusRecord<Failure>(basic, operation, status, withMessage);
}

ListFailure StatusFailure(const ListInterface::BasicInfo& basic, uint32_t operation, const SftpStatus& status,
                          bool withMessage)
{
    // The overload follows from the type of basic, so a listing step gets a record that the
    // listing's entry point catches.
    return StatusRecord<ListFailure>(basic, operation, status, withMessage);
}

Failure WindowsFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, DWORD error)
{
    Failure failure = NewRecord<Failure>(basic, operation, DescribeWindowsError(error));
    failure.hasWindowsError = true;
    failure.code = error;
    return failure;
}

Failure PlainFailure(const TransferInterface::BasicInfo& basic, uint32_t operation, const widestring& text)
{
    // Sets neither flag nor a code, so the text is all that tells the cause.
    return NewRecord<Failure>(basic, operation, text);
}

bool IsConnectionFatal(const Failure& failure)
{
    return IsFatal(failure);
}

bool IsConnectionFatal(const ListFailure& failure)
{
    return IsFatal(failure);
}

} // namespace SFTP
