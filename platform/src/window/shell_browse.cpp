// The folder dialog and the item lists it returns. The layer's item list is one identifier holding a
// marker and the folder's path, then the zero that ends the list.
#include "window/file_dialog.h"

#include "kernel/fail.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Runs a folder dialog and hands its result back as an item list, which a second call turns into a
// path again. SHBrowseForFolderA has RunFileDialog get a path and MakeItemList pack it;
// SHGetPathFromIDListA unpacks it through PathOf. Both directions rely on the same layout: a
// USHORT size, the marker, then the path bytes without a terminator.
constexpr std::string_view kMarker = "path:";

std::size_t HeaderSize() { return sizeof(USHORT) + kMarker.size(); }

PIDLIST_ABSOLUTE MakeItemList(const std::string& path)
{
    // The size counts itself, the marker and the path but not the closing zero: a 7-byte path
    // gives 2 + 5 + 7 = 14, in a block of 16 bytes.
    const std::size_t bytes = HeaderSize() + path.size();
    // The size field is a USHORT, so a longer path would wrap it.
    if (bytes > 0xFFFF)
        return platform::Fail(ERROR_FILENAME_EXCED_RANGE, PIDLIST_ABSOLUTE{nullptr});
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(bytes + sizeof(USHORT)));
    if (!block)
        return platform::Fail(ERROR_NOT_ENOUGH_MEMORY, PIDLIST_ABSOLUTE{nullptr});
    const USHORT size = static_cast<USHORT>(bytes);
    const USHORT end = 0;
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof size, kMarker.data(), kMarker.size());
    std::memcpy(block + HeaderSize(), path.data(), path.size());
    std::memcpy(block + bytes, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

// The path of an item list the layer made; nullopt for any other.
std::optional<std::string> PathOf(PCIDLIST_ABSOLUTE list)
{
    if (!list)
        return std::nullopt;
    const auto* block = reinterpret_cast<const BYTE*>(list);
    USHORT size = 0;
    std::memcpy(&size, block, sizeof size);
    // The size is tested first, so the marker is compared only in an identifier long enough to
    // hold it, and the subtraction below cannot wrap.
    if (size < HeaderSize() || std::memcmp(block + sizeof size, kMarker.data(), kMarker.size()) != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(block + HeaderSize()), size - HeaderSize());
}

// "/home/docs/" gives "docs"; a lone "/" is kept whole, as cutting after its separator would leave
// nothing.
std::string FolderName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const std::size_t separator = trimmed.find_last_of("/\\");
    return separator == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(separator + 1);
}

// The buffer must hold MAX_PATH bytes; longer text is cut to leave room for the terminator.
void CopyCut(const std::string& text, LPSTR buffer)
{
    const std::size_t copied = std::min<std::size_t>(text.size(), MAX_PATH - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
}

} // namespace

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    constexpr UINT kKnown = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_VALIDATE |
                            BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    if (!lpbi || lpbi->pidlRoot || lpbi->lpfn || (lpbi->ulFlags & ~kKnown))
        return platform::Fail(ERROR_INVALID_PARAMETER, PIDLIST_ABSOLUTE{nullptr});
    platform::FileDialogRequest request;
    request.folder = true;
    request.owner = lpbi->hwndOwner;
    request.title = lpbi->lpszTitle ? lpbi->lpszTitle : "";
    const std::optional<std::string> chosen = platform::window::RunFileDialog(request);
    if (!chosen)
        return platform::Fail(ERROR_CANCELLED, PIDLIST_ABSOLUTE{nullptr});
    // The caller owns the list and frees it with CoTaskMemFree.
    PIDLIST_ABSOLUTE list = MakeItemList(*chosen);
    if (list && lpbi->pszDisplayName)
        CopyCut(FolderName(*chosen), lpbi->pszDisplayName);
    return list;
}

BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath)
{
    const std::optional<std::string> path = PathOf(pidl);
    if (!pszPath || !path)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // A path that does not fit is refused, not cut, since a shortened path could name another
    // folder.
    if (path->size() >= MAX_PATH) {
        pszPath[0] = '\0';
        return platform::Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    CopyCut(*path, pszPath);
    return TRUE;
}
