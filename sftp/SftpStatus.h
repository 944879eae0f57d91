// The outcome of an SFTP request: a status code with the server's message and language tag, the
// fixed text of each code, and the full text shown to the user.
#pragma once

#include "foundation/TextClasses.h"

#include <cstdint>
#include <string>

namespace SFTP {

struct SftpStatus {
    SftpStatus() = default;
    SftpStatus(uint32_t code, widestring message, ascstring language)
        : code(code), message(std::move(message)), language(std::move(language))
    {
    }

    // The fixed sentence of a code; unknown codes read "Unrecognized SFTP status code 0x<hex>.".
    static std::string CodeText(uint32_t code);
    static widestring CodeTextWide(uint32_t code);
    // The code's text, then " Extended information", the language as " (lang: xx)" when there is
    // one, ": " and the message; the code's text alone when the message is empty.
    widestring Text() const;
    // Text() in the ANSI code page.
    cpstring AnsiText() const;
    bool Succeeded() const { return code == 0; }
    bool Failed() const { return code != 0; }

    uint32_t code = 0;
    widestring message;
    ascstring language;
};

} // namespace SFTP
