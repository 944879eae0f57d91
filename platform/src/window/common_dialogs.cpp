// The open-file dialog and the extended error of the common dialogs.
#include "window/file_dialog.h"

#include "kernel/fail.h"

#include <algorithm>
#include <cstring>

namespace {

// Kept per thread and set on every outcome of GetOpenFileNameA, so it describes that thread's
// latest call.
thread_local DWORD t_dialogError = 0;

BOOL DialogFails(DWORD dialogError, DWORD lastError)
{
    t_dialogError = dialogError;
    return platform::Fail(lastError);
}

bool ValidSize(DWORD size)
{
    // The older, shorter structure is accepted too; the fields used here all lie within it.
    return size == sizeof(OPENFILENAMEA) || size == OPENFILENAME_SIZE_VERSION_400A;
}

// The pairs of a filter list: zero-ended texts, the list ended by an empty one.
std::vector<std::pair<std::string, std::string>> FilterPairs(LPCSTR list)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // A null list gives no pairs. "Text\0*.txt\0\0" gives one: at moves 5 to the patterns, 5 more
    // to their zero, then past it to the empty text that ends the loop.
    for (LPCSTR at = list; at && *at;) {
        std::string description = at;
        at += description.size() + 1;
        std::string patterns = at;
        at += patterns.size();
        if (patterns.empty())
            break;  // a description without patterns ends the list
        ++at;
        pairs.emplace_back(std::move(description), std::move(patterns));
    }
    return pairs;
}

// Offset of the name in the path (after the last separator) and of its extension (after the name's last
// dot; the path's end without one).
void SetOffsets(OPENFILENAMEA& dialog, const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t name = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a directory: "/a.b/file" has its name at 5 and its dot at
    // 2, so the extension offset is the path's length, 9. "/a/b.txt" gives 3 and 5.
    const std::size_t extension = dot == std::string::npos || dot < name ? path.size() : dot + 1;
    dialog.nFileOffset = static_cast<WORD>(std::min<std::size_t>(name, 0xFFFF));
    dialog.nFileExtension = static_cast<WORD>(std::min<std::size_t>(extension, 0xFFFF));
}

void CopyCut(const std::string& text, LPSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return;
    // One byte is kept for the terminating zero; the check above keeps a capacity of 0 from
    // wrapping here.
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
}

} // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
    constexpr DWORD kOutside = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ALLOWMULTISELECT;
    if (!lpofn || !ValidSize(lpofn->lStructSize))
        return DialogFails(CDERR_STRUCTSIZE, ERROR_INVALID_PARAMETER);
    OPENFILENAMEA& dialog = *lpofn;
    if (!dialog.lpstrFile || dialog.nMaxFile == 0 || (dialog.Flags & kOutside))
        return DialogFails(CDERR_INITIALIZATION, ERROR_INVALID_PARAMETER);
    platform::FileDialogRequest request;
    request.owner = dialog.hwndOwner;
    request.title = dialog.lpstrTitle ? dialog.lpstrTitle : "";
    request.filters = FilterPairs(dialog.lpstrFilter);
    request.initialDirectory = dialog.lpstrInitialDir ? dialog.lpstrInitialDir : "";
    // The search stops at nMaxFile, so a buffer without a zero is taken whole and not read past
    // its end.
    request.initialFile.assign(dialog.lpstrFile, std::find(dialog.lpstrFile, dialog.lpstrFile + dialog.nMaxFile, '\0'));
    const std::optional<std::string> chosen = platform::window::RunFileDialog(request);
    if (!chosen) {
        // Zero here lets the caller tell a cancelled dialog from a failed one.
        t_dialogError = 0;
        return platform::Fail(ERROR_CANCELLED);
    }
    // Equality fails as well, since the terminating zero needs room: 10 characters need nMaxFile
    // of 11.
    if (chosen->size() >= dialog.nMaxFile) {
        if (dialog.nMaxFile >= sizeof(WORD)) {
            // The size reported includes the zero, so a path of 300 characters reports 301.
            const WORD needed = static_cast<WORD>(std::min<std::size_t>(chosen->size() + 1, 0xFFFF));
            std::memcpy(dialog.lpstrFile, &needed, sizeof needed);
        }
        return DialogFails(FNERR_BUFFERTOOSMALL, ERROR_INSUFFICIENT_BUFFER);
    }
    CopyCut(*chosen, dialog.lpstrFile, dialog.nMaxFile);
    SetOffsets(dialog, *chosen);
    // Needs the nFileOffset that SetOffsets has just stored. The title is optional, and one too
    // long is cut without failing the call.
    CopyCut(chosen->substr(dialog.nFileOffset), dialog.lpstrFileTitle, dialog.nMaxFileTitle);
    t_dialogError = 0;
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError() { return t_dialogError; }
