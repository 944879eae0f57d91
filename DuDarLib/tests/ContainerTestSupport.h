// Test support for the containers: a recording free callback, a view of a vector's fields, and a
// runner for checks that must fail their assertion (which ends only the calling thread).
#pragma once

#include "DuDarLib/datavect.h"
#include "foundation/AssertionFailed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ContainerTest {

struct FreedBlock {
    const void* block;
    DWORD bytes;
    std::string content;  // the bytes as the callback saw them
};

inline std::vector<FreedBlock>& FreedBlocks()
{
    static std::vector<FreedBlock> blocks;
    return blocks;
}

// Records what it is given, then wipes it, as the owners of secrets do.
inline void RecordAndWipe(void* block, DWORD bytes)
{
    FreedBlocks().push_back({block, bytes, std::string(static_cast<const char*>(block), bytes)});
    std::memset(block, 0, bytes);
}

// A test fixture that starts with no recorded blocks.
class Recording : public testing::Test {
protected:
    void SetUp() override { FreedBlocks().clear(); }
};

// The fields of a datavect (or of a class derived from one), read through member pointers.
template <class Vector>
struct Fields : Vector {
    static const void* Block(const Vector& v) { return v.*(&Fields::p_); }
    static DWORD Size(const Vector& v) { return v.*(&Fields::s_); }
    static DWORD Capacity(const Vector& v) { return v.*(&Fields::c_); }
    static DuDarFreeCallback Callback(const Vector& v) { return v.*(&Fields::fc_); }
};

// A misuse that must stop at an assertion: its condition text and source file.
struct Misuse {
    const char* name;
    void (*run)();
    const char* condition;
    const char* sourceFile;
};

inline DWORD WINAPI RunMisuse(LPVOID misuse)
{
    static_cast<const Misuse*>(misuse)->run();
    return 0;
}

// Runs the misuse on its own thread; checks that the thread ended through the handler with the
// expected condition and source file. Objects the misuse touches must outlive the thread.
inline void ExpectAssertion(const Misuse& misuse)
{
    testing::internal::CaptureStderr();
    HANDLE thread = CreateThread(nullptr, 0, RunMisuse, const_cast<Misuse*>(&misuse), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, AssertionExitCode);
    EXPECT_NE(shown.find("source file '" + std::string(misuse.sourceFile) + "'"), std::string::npos) << shown;
    EXPECT_NE(shown.find(":\r\n" + std::string(misuse.condition) + "\r\n"), std::string::npos) << shown;
}

} // namespace ContainerTest
