// The assertion macro and its handler. Checks stay active in every build; a failed check shows
// which program, process, source file, line and condition failed, then ends only the calling thread.
#pragma once

#include <windows.h>

// Shows the "Assertion failed" box for the condition text, the source file (path below the source
// root without extension, backslash-separated, such as "DuDarLib\datavect") and the line, waits for
// OK, then ends the calling thread with exit code AssertionExitCode. Never returns.
[[noreturn]] void AssertionFailed(const char* condition, const char* sourceFile, unsigned int line);

inline constexpr DWORD AssertionExitCode = 0x8805;

namespace AssertionSource {

// This header's own path as the compiler spells it; the source root is what precedes
// "foundation/AssertionFailed.h" in it.
inline constexpr const char* kHeaderFile = __FILE__;

// A source file name in the handler's form, built at compile time from __FILE__.
struct Name {
    char text[MAX_PATH];
};

// Length of the source root prefix of __FILE__, found from this header's own path; 0 when the
// compiler gave this header's path in another form.
constexpr size_t RootLength(const char* ownFile)
{
    constexpr char ownRelative[] = "foundation/AssertionFailed.h";
    constexpr size_t relativeLength = sizeof(ownRelative) - 1;
    size_t length = 0;
    while (ownFile[length])
        ++length;
    if (length < relativeLength)
        return 0;
    for (size_t i = 0; i < relativeLength; ++i)
        if (ownFile[length - relativeLength + i] != ownRelative[i])
            return 0;
    return length - relativeLength;
}

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The file's path below the source root, extension dropped, '/' turned into '\'.
// A path outside the source root is kept whole (without its extension).
constexpr Name Make(const char* file, const char* ownFile)
{
    size_t root = RootLength(ownFile);
    for (size_t i = 0; i < root; ++i)
        if (file[i] != ownFile[i]) {
            root = 0;
            break;
        }
    const char* begin = file + root;
    size_t end = 0;
    while (begin[end])
        ++end;
    for (size_t i = end; i > 0 && !IsSeparator(begin[i - 1]); --i)
        if (begin[i - 1] == '.') {
            end = i - 1;
            break;
        }
    Name name{};
    for (size_t i = 0; i < end && i + 1 < sizeof(name.text); ++i)
        name.text[i] = IsSeparator(begin[i]) ? '\\' : begin[i];
    return name;
}

} // namespace AssertionSource

// Checks cond in every build; a false cond calls AssertionFailed with its source text.
#define ASSERT(cond)                                                                              \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            static constexpr ::AssertionSource::Name assertionSource_ =                           \
                ::AssertionSource::Make(__FILE__, ::AssertionSource::kHeaderFile);                \
            ::AssertionFailed(#cond, assertionSource_.text, __LINE__);                            \
        }                                                                                         \
    } while (0)
