// The assertion handler: one message box per failed check, then the calling thread ends.
#include "foundation/AssertionFailed.h"

#include <cstdio>

namespace {

constexpr DWORD kModulePathChars = 100;
constexpr size_t kMessageChars = 1024;
constexpr UINT kStopIconOkButton = MB_OK | MB_ICONERROR;

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

} // namespace

void AssertionFailed(const char* condition, const char* sourceFile, unsigned int line)
{
    // The buffer is zeroed and one char longer than the size passed, so a failed call leaves an
    // empty path and a cut one is still terminated.
    char modulePath[kModulePathChars + 1] = {};
    GetModuleFileNameA(nullptr, modulePath, kModulePathChars);
    modulePath[kModulePathChars] = '\0';

    char message[kMessageChars];
    // snprintf cuts at 1024 bytes and still terminates; a very long condition costs the closing
    // sentence first.
    std::snprintf(message, sizeof(message),
                  "Assertion failed in module '%s', PID %u, source file '%s', line %u:\r\n%s\r\n"
                  "The asserting thread will be terminated.",
                  modulePath, static_cast<unsigned>(GetCurrentProcessId()), TextOrEmpty(sourceFile), line,
                  TextOrEmpty(condition));

    MessageBoxA(nullptr, message, "Assertion failed", kStopIconOkButton);
    // ExitThread does not unwind the stack, so destructors of the callers' locals do not run.
    ExitThread(AssertionExitCode);
}
