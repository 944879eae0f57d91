// Structured exceptions raised on a worker ThreadObject arrive as their StructuredException subclass.
#include "foundation/StructuredException.h"

#include "foundation/Exceptions.h"
#include "foundation/ThreadObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The faults must reach the processor, so the undefined-behaviour checks stay out of them.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull()
{
    // The pointer itself is volatile, so its value must be read at run time and the compiler
    // cannot treat the store as a known write to null and drop it.
    int* volatile pointer = nullptr;
    *pointer = 1;
}

// Storing into a volatile object keeps the division from being removed as unused.
volatile int g_quotient = 0;

__attribute__((no_sanitize("undefined"))) void DivideByZero()
{
    // Reading the divisor from a volatile keeps the compiler from working out the division by zero
    // itself.
    volatile int zero = 0;
    g_quotient = 1 / zero;
}

// Runs a fault on its own thread and records what the thread's handlers caught.
class FaultThread : public ThreadObject {
public:
    explicit FaultThread(std::function<void()> fault) : fault_(std::move(fault)) {}
    void Start() override { StartThreadImpl(this); }

    // The worker writes these fields without a lock. The test may read them only after the
    // thread's stopped event is signalled.
    std::string caughtAs;
    std::string what;
    bool reachedTException = false;

private:
    // The inner try notes whether the exception passes as a TException, the outer one which type
    // it has. The two subclasses must be caught before StructuredException, which would otherwise
    // take them as well.
    void Run() override
    {
        try {
            try {
                fault_();
            } catch (const TException&) {
                reachedTException = true;
                // Rethrowing passes on the same exception object, so the outer handlers still see
                // its real type.
                throw;
            }
        } catch (const SE_AccessViolation& e) {
            Record("SE_AccessViolation", e);
        } catch (const SE_IntDivideByZero& e) {
            Record("SE_IntDivideByZero", e);
        } catch (const StructuredException& e) {
            Record("StructuredException", e);
        }
    }

    void Record(const char* type, const std::exception& e)
    {
        caughtAs = type;
        // The text is copied, because the exception is gone by the time the test looks at it.
        what = e.what();
    }

    std::function<void()> fault_;
};

struct FaultCase {
    const char* name;
    std::function<void()> fault;
    const char* caughtAs;
    const char* what;
};

class StructuredExceptionOnThread : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StructuredExceptionOnThread, ArrivesAsItsSubclass)
{
    // The object is counted, so it is made with new. The extra reference keeps it alive after its
    // thread has ended, until the results are read and Release gives the reference back.
    auto* thread = new FaultThread(GetParam().fault);
    thread->AddRef();
    thread->Start();
    // The fatal assertion leaves the test on a time-out, so the fields are not read while the
    // thread may still be writing them.
    ASSERT_EQ(WaitForSingleObject(thread->StoppedEvent(), 60000), WAIT_OBJECT_0);
    EXPECT_EQ(thread->caughtAs, GetParam().caughtAs);
    EXPECT_EQ(thread->what, GetParam().what);
    EXPECT_FALSE(thread->reachedTException);
    thread->Release();
}

// The first two cases cause real processor faults, while the third calls the translator directly
// on the worker. The last argument uses each case's name as the test name suffix, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, StructuredExceptionOnThread, ::testing::Values(
    FaultCase{"NullWrite", WriteThroughNull, "SE_AccessViolation", "EXCEPTION_ACCESS_VIOLATION"},
    FaultCase{"IntegerDivision", DivideByZero, "SE_IntDivideByZero", "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    // an unknown code (here a stack overflow's) raises the base class
    FaultCase{"UnknownCode", [] { StructuredException::Translate(0xC00000FD, nullptr); }, "StructuredException",
              "unrecognized structured exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StructuredException, NamesOfTheKnownCodes)
{
    struct Case {
        DWORD code;
        const char* name;
    };
    // The last two rows are codes without a name of their own, 0 among them, and both give the
    // fallback text.
    const Case cases[] = {
        {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"}, {0x80000003, "EXCEPTION_BREAKPOINT"},
        {0x80000004, "EXCEPTION_SINGLE_STEP"},          {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
        {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"}, {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"}, {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},   {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
        {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},         {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
        {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},        {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {0xC0000095, "EXCEPTION_INT_OVERFLOW"},         {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
        {0xC00000FD, "unrecognized structured exception"}, {0, "unrecognized structured exception"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(StructuredException(c.code).what(), c.name);
        // the translator raises an object whose code and text match
        try {
            StructuredException::Translate(c.code, nullptr);
            // Reached only if Translate returns. The failure is recorded without leaving the loop,
            // so the remaining codes are still checked.
            ADD_FAILURE() << "Translate(" << c.code << ") threw nothing";
        } catch (const StructuredException& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_STREQ(e.what(), c.name);
        }
    }
    // The handler in the loop takes the base class and would accept any subclass, so these two
    // lines check the subclass itself.
    EXPECT_THROW(StructuredException::Translate(0xC0000096, nullptr), SE_PrivInstruction);
    EXPECT_THROW(StructuredException::Translate(0x80000003, nullptr), SE_Breakpoint);
}

TEST(StructuredException, IsNoTException)
{
    // Tells which handler gets the exception: the inner one if it is a TException, the outer one
    // if it is only a std::exception. "nothing" means that raise returned normally. The returns
    // are all std::string because the lambda's return type is deduced and must agree.
    auto caughtBy = [](auto raise) {
        try {
            try {
                raise();
            } catch (const TException&) {
                return std::string("TException");
            }
        } catch (const std::exception&) {
            return std::string("std::exception");
        }
        return std::string("nothing");
    };
    EXPECT_EQ(caughtBy([] { throw SE_AccessViolation(); }), "std::exception");
    // These two are the counterpart: they show that the inner handler does catch a TException, so
    // the result above is not due to a handler that never matches.
    EXPECT_EQ(caughtBy([] { throw SystemError(5); }), "TException");
    EXPECT_EQ(caughtBy([] { throw AException(cpstring("x", 1, 1252)); }), "TException");
}

} // namespace
