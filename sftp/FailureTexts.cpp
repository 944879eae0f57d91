/*
 * Turns failure records into the sentences shown to the user. The operation number selects what
 * failed and on which side, the record's own text follows as the cause, and a hint on the command
 * options is added where an existing file may be the reason. Numbers without a sentence get a
 * general text, so the result is not empty.
 */
#include "sftp/FailureTexts.h"

#include "foundation/TextConversion.h"
#include "sftp/SftpConstants.h"
#include "sftp/TransferRequests.h"

namespace SFTP {

namespace {

constexpr char kUnexpected[] = "Unexpected error occured.";

struct Sentence {
    uint32_t code; // the local code; the remote one is 200 more
    const char* verb;
    const char* object;
};

// The verb and the object stand apart so that the side can go between them, which lets one row
// serve both the local and the remote code.
const Sentence kSentences[] = {
    {100, "Opening", "file failed."},     {101, "Reading", "file failed."},
    {102, "Writing", "file failed."},     {110, "Creating", "directory failed."},
    {120, "Getting", "file size failed."}, {121, "Setting", "file size failed."},
    {200, "Getting", "file modify time failed."}, {201, "Setting", "file modify time failed."},
};

widestring Wide(const std::string& ascii)
{
    return ToWideString(ascstring(ascii.c_str()));
}

} // namespace

widestring OperationFailureText(uint32_t operation)
{
    if (operation == OpResumeRefused)
        return Wide("Cannot resume file.");
    const char* side = " local ";
    // Local codes end at 201, so 300 and above can only be remote: 302 becomes 102, "Writing
    // remote file failed.", and 401 becomes 201. A new local code must stay below 300.
    if (operation >= 300) {
        side = " remote ";
        operation -= 200;
    }
    for (const Sentence& sentence : kSentences)
        if (sentence.code == operation)
            return Wide(std::string(sentence.verb) + side + sentence.object);
    return Wide(kUnexpected);
}

widestring ListFailureText(uint32_t operation)
{
    if (operation == OpOpenRemoteDir)
        return Wide("Opening remote directory for listing failed.");
    if (operation == OpReadRemoteDir)
        return Wide("Listing remote directory failed.");
    return Wide(kUnexpected);
}

widestring TransferFailureHint(const TransferInterface::FailureInfo& failure, bool download)
{
    // The request pointer is tested before its options are read. With resume or overwrite already
    // chosen, the hint would be of no use.
    if (!download && failure.operation == OpOpenRemote && failure.hasStatus && failure.request &&
        !failure.request->m_resume && !failure.request->m_overwrite) {
        if (failure.code == FX_FILE_ALREADY_EXISTS)
            return Wide("Use -r to resume or -o to overwrite; see also 'help put'.");
        // A general failure does not prove that the file exists, so this wording stays
        // conditional.
        if (failure.code == FX_FAILURE)
            return Wide("If the file already exists, use -r to resume or -o to overwrite; see also 'help put'.");
    }
    if (download && failure.operation == OpOpenLocal && failure.hasWindowsError && failure.code == ERROR_FILE_EXISTS)
        return Wide("Use -r to resume or -o to overwrite; see also 'help get'.");
    return widestring();
}

widestring TransferFailureText(const TransferInterface::FailureInfo& failure, bool download)
{
    widestring text = OperationFailureText(failure.operation);
    if (!text.empty() && !failure.text.empty()) {
        // Overwrites the closing full stop: "Reading local file failed." with the cause "Access
        // denied" becomes "Reading local file failed: Access denied". Every sentence must
        // therefore end in one character that may be lost.
        text.back() = u':';
        text += u' ';
        text += failure.text;
    }
    const widestring hint = TransferFailureHint(failure, download);
    if (!hint.empty() && !text.empty())
        text += u' ';
    text += hint;
    return text;
}

} // namespace SFTP
