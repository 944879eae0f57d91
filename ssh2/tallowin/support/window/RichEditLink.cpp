#include "ssh2/tallowin/support/window/RichEditLink.h"

#include "ssh2/tallowin/support/window/LinkOpener.h"

#include <string>

namespace {

constexpr LONG kMaxLinkLength = 2048;
// The most bytes one UTF-16 unit takes in an ANSI code page (four in GB 18030, three in UTF-8).
constexpr std::size_t kMaxAnsiBytesPerUnit = 4;

} // namespace

bool OpenRichEditLink(const ENLINK* link)
{
    if (!link || link->msg != WM_LBUTTONUP)
        return false;
    const CHARRANGE range = link->chrg;
    if (range.cpMin < 0 || range.cpMax <= range.cpMin || range.cpMax - range.cpMin > kMaxLinkLength)
        return false;
    std::string text(static_cast<std::size_t>(range.cpMax - range.cpMin) * kMaxAnsiBytesPerUnit + 1, '\0');
    TEXTRANGEA request{range, text.data()};
    const LRESULT length = SendMessageA(link->nmhdr.hwndFrom, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&request));
    if (length <= 0)
        return false;
    text.resize(static_cast<std::size_t>(length));
    return OpenLink(text.c_str());
}
