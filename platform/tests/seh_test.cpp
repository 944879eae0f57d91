/*
 * Provokes hardware faults and raised exceptions and checks that the structured exception
 * translator turns them into C++ exceptions. Translate installs ThrowTranslated on the calling
 * thread, runs a faulting function, catches the thrown Translated and hands back its exception
 * record, so each test only inspects that record. The parameterised tests run the same fault table
 * on the main thread and on a worker. The remaining tests look at record contents, stack overflow
 * and the per-thread nature of the translator, and rely on the main thread having none installed
 * between tests.
 */
#include <windows.h>
#include <eh.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace {

// Holds the record by value, because the structures behind EXCEPTION_POINTERS belong to the
// exception dispatch and the catch handler reads the record after unwinding.
struct Translated {
    unsigned int code;
    EXCEPTION_RECORD record;
};

void ThrowTranslated(unsigned int code, EXCEPTION_POINTERS* pointers) { throw Translated{code, *pointers->ExceptionRecord}; }

// The faults are meant: the undefined-behaviour checks must not intercept them first, and the accesses are
// volatile so the optimiser keeps them.
volatile int* volatile g_null = nullptr;

__attribute__((no_sanitize("undefined"))) void WriteThroughNull() { *g_null = 1; }

__attribute__((no_sanitize("undefined"))) void ReadThroughNull()
{
    const int value = *g_null;
    (void)value;
}

__attribute__((no_sanitize("undefined"))) void DivideByZero()
{
    volatile int zero = 0;
    volatile int quotient = 10 / zero;
    (void)quotient;
}

void RaiseWithArguments()
{
    // The elements after the first three are zero. Twenty are passed on purpose, more than a
    // record can hold, so that a test can see the count cut to 15.
    const ULONG_PTR arguments[20] = {7, 8, 9};
    RaiseException(0xE0000001u, EXCEPTION_NONCONTINUABLE, 20, arguments);
}

// Volatile, so the compiler must read it at each level and cannot treat the recursion as
// unconditional.
volatile bool g_recurse = true;

// Recurses until the stack runs out.
__attribute__((noinline)) int Recurse(int depth)
{
    // Makes each level use at least 512 bytes of stack: a 1 MiB stack, for example, is gone in
    // fewer than 2048 calls.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    // Reading the frame after the inner call returns keeps this from being a tail call, which
    // could become a loop that uses no stack.
    return g_recurse ? Recurse(depth + 1) + frame[0] : 0;
}

void OverflowStack() { Recurse(0); }

// Runs work with the translator installed on the calling thread; the record it translated, if any.
std::optional<EXCEPTION_RECORD> Translate(const std::function<void()>& work)
{
    const _se_translator_function previous = _set_se_translator(ThrowTranslated);
    std::optional<EXCEPTION_RECORD> record;
    try {
        work();
    } catch (const Translated& translated) {
        EXPECT_EQ(translated.code, translated.record.ExceptionCode);
        record = translated.record;
    }
    // Reached both after a normal return and after a translated fault, so the caller's translator
    // is back in place either way.
    _set_se_translator(previous);
    return record;
}

struct FaultCase {
    const char* what;
    void (*work)();
    DWORD code;
};

class StructuredExceptions : public testing::TestWithParam<FaultCase> {};

TEST_P(StructuredExceptions, TranslatedOnMainThread)
{
    const auto record = Translate(GetParam().work);
    ASSERT_TRUE(record) << GetParam().what;
    EXPECT_EQ(record->ExceptionCode, GetParam().code);
    // Translation works again after a fault was unwound.
    ASSERT_TRUE(Translate(GetParam().work));
}

TEST_P(StructuredExceptions, TranslatedOnWorkerThread)
{
    std::optional<EXCEPTION_RECORD> record;
    // The translator is installed inside the worker because it belongs to a thread. The join comes
    // before the record is read, so the two threads never touch it together.
    std::thread([&] { record = Translate(GetParam().work); }).join();
    ASSERT_TRUE(record) << GetParam().what;
    EXPECT_EQ(record->ExceptionCode, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Faults, StructuredExceptions, testing::Values(
    FaultCase{"write through null", WriteThroughNull, EXCEPTION_ACCESS_VIOLATION},
    FaultCase{"read through null", ReadThroughNull, EXCEPTION_ACCESS_VIOLATION},
    FaultCase{"integer division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
    FaultCase{"RaiseException", RaiseWithArguments, 0xE0000001u}));

TEST(StructuredExceptionRecord, AccessViolationTellsHowAndWhere)
{
    const auto write = Translate(WriteThroughNull);
    ASSERT_TRUE(write);
    ASSERT_EQ(write->NumberParameters, 2u);
    EXPECT_EQ(write->ExceptionInformation[0], static_cast<ULONG_PTR>(EXCEPTION_WRITE_FAULT));
    // For an access violation the first parameter is the kind of access and the second the address
    // touched, here zero for the null pointer.
    EXPECT_EQ(write->ExceptionInformation[1], 0u);
    EXPECT_NE(write->ExceptionAddress, nullptr);
    const auto read = Translate(ReadThroughNull);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ExceptionInformation[0], static_cast<ULONG_PTR>(EXCEPTION_READ_FAULT));
}

TEST(StructuredExceptionRecord, RaiseExceptionKeepsAtMostFifteenArguments)
{
    const auto record = Translate(RaiseWithArguments);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ExceptionFlags, static_cast<DWORD>(EXCEPTION_NONCONTINUABLE));
    EXPECT_EQ(record->NumberParameters, static_cast<DWORD>(EXCEPTION_MAXIMUM_PARAMETERS));
    EXPECT_EQ(record->ExceptionInformation[0], 7u);
    EXPECT_EQ(record->ExceptionInformation[2], 9u);
}

TEST(StructuredExceptionRecord, StackOverflowOnWorkerThread)
{
    std::optional<EXCEPTION_RECORD> record;
    std::thread([&] { record = Translate(OverflowStack); }).join();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ExceptionCode, EXCEPTION_STACK_OVERFLOW);
}

TEST(SeTranslator, IsPerThreadAndReturnsThePrevious)
{
    EXPECT_EQ(_set_se_translator(ThrowTranslated), nullptr);
    // Starts as a non-null value, so the null checked below can only come from the worker's own
    // call.
    _se_translator_function seenOnWorker = ThrowTranslated;
    std::thread([&] { seenOnWorker = _set_se_translator(nullptr); }).join();
    EXPECT_EQ(seenOnWorker, nullptr);
    // Shows that the worker's reset left this thread's translator alone, and clears it for the
    // tests that follow.
    EXPECT_EQ(_set_se_translator(nullptr), ThrowTranslated);
}

using StructuredExceptionsDeathTest = testing::Test;

TEST_F(StructuredExceptionsDeathTest, ThreadWithoutTranslatorIsUnaffectedByAnother)
{
    // The threadsafe style runs the test again in a fresh process up to the death statement, so
    // the translator below is installed in that child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    _set_se_translator(ThrowTranslated);
    EXPECT_DEATH(std::thread(WriteThroughNull).join(), "");
    EXPECT_DEATH(std::thread(DivideByZero).join(), "");
    EXPECT_DEATH(std::thread(RaiseWithArguments).join(), "");
    _set_se_translator(nullptr);
}

} // namespace
