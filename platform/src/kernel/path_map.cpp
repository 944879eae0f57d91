// Path mapping, the private UTF-16/UTF-8 converter of path arguments and caller buffers.
#include "kernel/path_map.h"

#include "kernel/errno_map.h"
#include "kernel/fail.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Converts path arguments to UTF-8 Linux paths and copies results back to caller buffers.
// PathArgument rejects null, turns wide text into UTF-8 and passes it to MapPath, which drops the
// drive and unifies separators. AbsolutePath then works on such a mapped path, using
// CurrentDirectory for relative ones, and resolves dots purely as text. CopyToCaller returns text
// in the caller's character type. Nothing is shared between calls; failures set the last error and
// come back as an empty optional.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

template <class Char>
DWORD CopyText(const std::basic_string<Char>& text, Char* buffer, DWORD capacity)
{
    // The two results differ in meaning: "abc" with capacity 4 is copied and returns 3, while with
    // capacity 3 nothing is written and the result is 4, the size needed with the terminator.
    if (buffer == nullptr || text.size() >= capacity)
        return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace

bool Utf16ToUtf8(std::u16string_view text, std::string& out, LoneSurrogates lone)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const codec::Utf16Char c = codec::ReadUtf16(text.data() + i, text.size() - i);
        // On refusal, out still holds the text converted so far, so callers must not use it after
        // false.
        if (c.lone && lone == LoneSurrogates::Refuse)
            return false;
        codec::AppendUtf8(c.codePoint, out);
        i += c.length;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    codec::DecodeUtf8(text, codec::MalformedUtf8::ReplaceEachByte, [&out](char32_t c) { codec::AppendUtf16(c, out); });
    return out;
}

std::string MapPath(std::string_view windowsPath)
{
    if (HasDrive(windowsPath)) {
        // Only the two drive characters go: "C:\a" becomes "/a", while "C:a" becomes the relative
        // "a". The drive letter itself is lost, so "D:\a" maps to the same path.
        windowsPath.remove_prefix(2);
        if (windowsPath.empty())
            return "."; // "C:" alone names the current directory
    }
    std::string path(windowsPath);
    for (char& c : path)
        if (IsSeparator(c))
            c = '/';
    return path;
}

std::optional<std::string> PathArgument(LPCSTR path)
{
    if (path == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, std::optional<std::string>());
    return MapPath(path);
}

std::optional<std::string> PathArgument(LPCWSTR path)
{
    if (path == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, std::optional<std::string>());
    std::string utf8;
    if (!Utf16ToUtf8(path, utf8))
        return Fail(ERROR_INVALID_NAME, std::optional<std::string>());
    return MapPath(utf8);
}

std::optional<std::string> CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer is too small, so it doubles from 256 to 512 and so on; any other
        // error ends the loop.
        if (errno != ERANGE)
            return Fail(ErrorFromErrno(errno), std::optional<std::string>());
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::optional<std::string> AbsolutePath(const std::string& linuxPath)
{
    std::string joined = linuxPath;
    if (joined.empty() || joined[0] != '/') {
        auto cwd = CurrentDirectory();
        if (!cwd)
            return std::nullopt;
        joined = *cwd + "/" + joined;
    }
    // The parts are views into joined, which must stay unchanged until the result is built.
    std::vector<std::string_view> parts;
    std::string_view rest = joined;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        auto part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // A ".." at the root is dropped, so "/../a" gives "/a". Symbolic links are not consulted:
        // "/a/../b" is "/b" whatever "/a" is.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string result;
    for (auto part : parts)
        (result += '/') += part;
    // Restores what splitting lost: the root, which has no parts, and a trailing slash, so
    // "/a/./b/" gives "/a/b/". It tests linuxPath rather than joined, because an empty argument
    // makes joined end in a slash nobody wrote.
    if (result.empty() || (!linuxPath.empty() && linuxPath.back() == '/'))
        result += '/';
    return result;
}

DWORD CopyToCaller(const std::string& utf8, LPSTR buffer, DWORD capacity)
{
    return CopyText(utf8, buffer, capacity);
}

DWORD CopyToCaller(const std::string& utf8, LPWSTR buffer, DWORD capacity)
{
    // Converted first, so that capacity and result count UTF-16 units rather than UTF-8 bytes.
    return CopyText(Utf8ToUtf16(utf8), buffer, capacity);
}

} // namespace platform
