/*
 * Splits an IPv4 address over four edit controls inside a host window and joins it again on
 * request. The host's handler creates the edits and gives each its own IpOctetEdit, which corrects
 * the octet's text and decides when the focus moves to a neighbour. The host holds no copy of the
 * address: the edits' texts are the only state, read and written through the two IPM messages.
 * Focus moves are posted to the dialog above the host.
 */
#include "ssh2/tallowin/support/window/IpAddressField.h"

#include "ssh2/tallowin/support/window/GdiGuards.h"

#include "codec/BigEndian.h"

#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kOctetStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_CENTER;

// At most 15 characters fit beside the terminator; a failed or empty read gives the empty string.
std::string TextOf(HWND window)
{
    char buffer[16] = {};
    const int length = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

// The decimal value of at most three characters of an octet edit, limited to 0..255.
DWORD OctetValue(HWND edit)
{
    // strtol reads an empty octet as 0. "1234" is cut to 123, and "999" becomes 255.
    const long value = std::strtol(TextOf(edit).substr(0, 3).c_str(), nullptr, 10);
    return value < 0 || value > 255 ? 255 : static_cast<DWORD>(value);
}

// EM_GETSEL reports a start and an end; without a selection both are the caret position.
bool HasSelection(HWND edit, DWORD& caret)
{
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    caret = end;
    return start != end;
}

} // namespace

void IpAddressField::Attach(HWND host)
{
    RECT rect{};
    GetWindowRect(host, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A host 200 wide gives shares of 50: edits at x = 1, 51, 101 and 151, each 48 wide.
    const int share = width / 4;
    // The edits take the host's identifier, so a notification forwarded from one of them carries
    // the host's number.
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(host)));
    for (int i = 0; i < 4; ++i) {
        m_octets[i] = CreateWindowExA(0, "Edit", "7", kOctetStyle, 1 + i * share, 1, share - 2, height - 2, host, id,
                                      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(host, GWLP_HINSTANCE)), nullptr);
        if (m_octets[i])
            SubclassWindow(m_octets[i], RefPtr<SubclassHandler>(new IpOctetEdit(i, m_font)));
    }
}

LRESULT IpAddressField::WindowProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        // A nonzero lParam makes wParam the window to focus. Posting lets the current focus change
        // finish first.
        PostMessageA(GetParent(host), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_octets[0]), 1);
        return 0;
    case WM_GETTEXTLENGTH: {
        LRESULT total = 0;
        for (HWND octet : m_octets)
            total += GetWindowTextLengthA(octet);
        return total;
    }
    case WM_COMMAND:
        // lParam is passed on unchanged, so it names the octet edit, not the host. Other
        // notification codes stop here.
        if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS || HIWORD(wParam) == EN_CHANGE)
            SendMessageA(GetParent(host), WM_COMMAND, wParam, lParam);
        return 0;
    case IPM_GETADDRESS_VALUE:
        if (auto* address = reinterpret_cast<DWORD*>(wParam)) {
            unsigned char octets[4];
            for (int i = 0; i < 4; ++i)
                octets[i] = static_cast<unsigned char>(OctetValue(m_octets[i]));
            *address = codec::LoadBigEndian32(octets);
        }
        return 0;
    case IPM_SETADDRESS_VALUE: {
        unsigned char octets[4];
        codec::StoreBigEndian32(octets, static_cast<DWORD>(wParam));
        // Setting the text of a single-line edit raises EN_CHANGE, so the host's parent is
        // notified for each octet set.
        for (int i = 0; i < 4; ++i)
            SetWindowTextA(m_octets[i], std::to_string(octets[i]).c_str());
        return 0;
    }
    default:
        return CallPrevious(host, message, wParam, lParam);
    }
}

void IpOctetEdit::Attach(HWND edit)
{
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    // The limit holds for typing only; SetWindowTextA can still put in a longer text.
    SendMessageA(edit, EM_LIMITTEXT, 3, 0);
}

// The edit's parent is the host and the host's parent is the dialog. With lParam 0, wParam is a
// direction: 1 for the previous tab stop, 0 for the next.
void IpOctetEdit::MoveFocus(HWND edit, bool previous) const
{
    PostMessageA(GetParent(GetParent(edit)), WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

LRESULT IpOctetEdit::WindowProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD caret = 0;
    switch (message) {
    case WM_KILLFOCUS: {
        // Leaving an octet normalises it: "007" becomes "7", an empty text "0" and "300" becomes
        // "255". This comes before CallPrevious, so the text is already corrected when the edit
        // sends EN_KILLFOCUS.
        const long value = std::strtol(TextOf(edit).c_str(), nullptr, 10);
        SetWindowTextA(edit, std::to_string(value < 0 || value > 255 ? 255 : value).c_str());
        return CallPrevious(edit, message, wParam, lParam);
    }
    case WM_NCPAINT:
        // The dot after octets 0 to 2 is a single pixel at the right edge; the edit's own
        // non-client painting is skipped.
        if (m_index < 3) {
            RECT client{};
            GetClientRect(edit, &client);
            WindowDC dc(edit);
            SetPixel(dc.Get(), client.right - 1, client.bottom - 8, GetSysColor(COLOR_WINDOWTEXT));
        }
        return 0;
    case WM_KEYDOWN:
        // With a selection the arrow keys are left to the edit. Without one, they change octets
        // only at the ends of the text: in "12", Right moves on from position 2 but not from 1.
        if (!HasSelection(edit, caret)) {
            const DWORD length = static_cast<DWORD>(GetWindowTextLengthA(edit));
            if (wParam == VK_RIGHT && m_index < 3 && caret == length)
                MoveFocus(edit, false);
            else if (wParam == VK_LEFT && m_index > 0 && caret == 0)
                MoveFocus(edit, true);
        }
        return CallPrevious(edit, message, wParam, lParam);
    case WM_CHAR:
        if (!HasSelection(edit, caret)) {
            const int length = GetWindowTextLengthA(edit);
            const bool digit = wParam >= '0' && wParam <= '9';
            // A dot, or a digit typed when three are present, moves to the next octet and is
            // itself consumed. The last octet has no next one, so there the edit handles both.
            if (m_index < 3 && (wParam == '.' || (digit && length == 3))) {
                MoveFocus(edit, false);
                return 0;
            }
            if (m_index > 0 && wParam == VK_BACK && length == 0) {
                MoveFocus(edit, true);
                return 0;
            }
        }
        return CallPrevious(edit, message, wParam, lParam);
    default:
        return CallPrevious(edit, message, wParam, lParam);
    }
}
