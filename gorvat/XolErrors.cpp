// The viewer's exceptions: their messages.
#include "gorvat/XolErrors.h"

#include "gorvat/ScreenBuffer.h"

#include <string>

namespace xol {
namespace {

// Converts by explicit length, in the system's ANSI code page.
cpstring Ansi(const std::string& text) { return cpstring(text.c_str(), DWORD(text.size()), GetACP()); }

std::string ScreenSizeText(std::uint64_t columns, std::uint64_t rows)
{
    const std::string size = "Screen size " + std::to_string(columns) + " x " + std::to_string(rows);
    // The limit on a single side is tested first: 65535 x 65535 is reported against 32766 x 32766.
    // 20000 x 20000 passes that test and gets the message about cells. The cell count itself is
    // not tested here, so this is for sizes already found too large.
    if (columns > kMaxScreenDimension || rows > kMaxScreenDimension)
        return size + " is beyond the console's limit of " + std::to_string(kMaxScreenDimension) + " x " +
               std::to_string(kMaxScreenDimension);
    return size + " is beyond the viewer's limit of " + std::to_string(kMaxScreenCells) + " cells";
}

} // namespace

XolDecodeError::XolDecodeError() : TException(Ansi("Unexpected end of packet")) {}

XolSystemError::XolSystemError(const char* callName, DWORD code) : SystemError(Ansi(callName), code) {}

XolScreenSizeError::XolScreenSizeError(std::uint64_t columns, std::uint64_t rows)
    : AException(Ansi(ScreenSizeText(columns, rows)))
{
}

} // namespace xol
