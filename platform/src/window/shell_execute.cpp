// ShellExecuteA: the "open" verb hands a URL or a document path to xdg-open, started without a shell.
#include <shellapi.h>
#include <windows.h>

#include "kernel/fail.h"
#include "kernel/file_path_error.h"
#include "kernel/path_map.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::atomic<platform::ShellOpenObserver> openObserver{nullptr};

constexpr uintptr_t kStarted = 42; // any value above 32 reports success

// The value handed back for a failure: the error itself when it is one of the small shell codes,
// else "file not found"; the last error keeps the precise code.
HINSTANCE Failure(DWORD error)
{
    const DWORD returned = error <= 32 ? error : SE_ERR_FNF;
    return platform::Fail(error, reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(returned)));
}

bool IsOpenVerb(LPCSTR verb)
{
    if (verb == nullptr)
        return true;
    constexpr std::string_view open = "open";
    const std::string_view given = verb;
    if (given.size() != open.size())
        return false;
    for (size_t i = 0; i < open.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(given[i])) != open[i])
            return false;
    return true;
}

// "scheme:" with a scheme of two or more characters, so that a drive letter ("C:") stays a path.
bool HasUrlScheme(std::string_view target)
{
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The absolute Linux path of a document target, relative to `directory` when given. Absolute, so
// that no path can be read by the opener as an option.
std::optional<std::string> DocumentPath(LPCSTR target, LPCSTR directory)
{
    std::string path = platform::MapPath(target);
    if ((path.empty() || path.front() != '/') && directory != nullptr && *directory != '\0')
        path = platform::MapPath(directory) + "/" + path;
    return platform::AbsolutePath(path);
}

HINSTANCE StartOpener(const std::string& target)
{
    if (const platform::ShellOpenObserver observer = openObserver.load()) {
        observer(target.c_str());
        return reinterpret_cast<HINSTANCE>(kStarted);
    }
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error == ENOENT)
        return Failure(SE_ERR_NOASSOC);
    if (error == ENOMEM || error == EAGAIN)
        return Failure(SE_ERR_OOM);
    if (error != 0)
        return Failure(SE_ERR_ACCESSDENIED);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach(); // reaped, never waited for
    return reinterpret_cast<HINSTANCE>(kStarted);
}

} // namespace

namespace platform {

ShellOpenObserver SetShellOpenObserver(ShellOpenObserver observer) { return openObserver.exchange(observer); }

} // namespace platform

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR target, LPCSTR, LPCSTR directory, INT)
{
    if (!IsOpenVerb(verb))
        return Failure(SE_ERR_NOASSOC);
    if (target == nullptr || *target == '\0')
        return Failure(ERROR_FILE_NOT_FOUND);
    if (HasUrlScheme(target))
        return StartOpener(target);
    const std::optional<std::string> path = DocumentPath(target, directory);
    if (!path)
        return Failure(GetLastError());
    struct stat status{};
    if (stat(path->c_str(), &status) != 0)
        return Failure(platform::PathError(errno, *path));
    return StartOpener(*path);
}
