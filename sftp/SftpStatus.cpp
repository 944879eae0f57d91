/*
 * Turns a numeric status into the sentence the user reads. Text() puts the code's sentence first
 * and adds the server's language tag and message after it, and AnsiText() only re-encodes that
 * result. The fixed sentences are plain ASCII, widened where they join the message.
 */
#include "sftp/SftpStatus.h"

#include "foundation/TextConversion.h"
#include "sftp/SftpConstants.h"

#include <cstdio>

namespace SFTP {

namespace {

// Indexed by the code itself, so the order must follow FX_OK (0) to FX_WRITE_PROTECT (12) without
// gaps.
const char* const kCodeTexts[] = {
    "Operation completed successfully.",
    "End of file reached.",
    "No such file.",
    "Permission denied.",
    "Operation failed.",
    "Bad message received.",
    "No connection.",
    "Connection lost.",
    "Operation not supported.",
    "Invalid handle.",
    "No such path.",
    "File already exists.",
    "Write protected.",
};

widestring Widen(const std::string& ascii)
{
    return ToWideString(ascstring(ascii.c_str()));
}

} // namespace

std::string SftpStatus::CodeText(uint32_t code)
{
    if (code < std::size(kCodeTexts))
        return kCodeTexts[code];
    if (code == StatusTimeout)
        return "Operation timed out.";
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    return std::string("Unrecognized SFTP status code 0x") + hex + ".";
}

widestring SftpStatus::CodeTextWide(uint32_t code)
{
    return Widen(CodeText(code));
}

widestring SftpStatus::Text() const
{
    widestring text = CodeTextWide(code);
    // Without a message the language tag is dropped too.
    if (message.empty())
        return text;
    text += Widen(" Extended information");
    if (!language.empty())
        text += Widen(" (lang: " + std::string(language) + ")");
    text += Widen(": ");
    text += message;
    return text;
}

cpstring SftpStatus::AnsiText() const
{
    return ToCodePageString(Text(), GetACP());
}

} // namespace SFTP
