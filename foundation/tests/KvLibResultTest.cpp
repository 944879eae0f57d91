// Result objects: texts, the two policies, copies and Assign, and the exceptions they raise.
#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibFile.h"

#include "KvLibTestSupport.h"

namespace {

// Exposes the recording steps of a Windows result for the tests.
template <class Policy>
class ProbeResult : public KvLib::WindowsResult<Policy> {
public:
    using KvLib::WindowsResult<Policy>::WindowsResult;
    bool CallEnded(bool failureValue, DWORD lastError)
    {
        SetLastError(lastError);
        return this->template Conclude<KvLib::EventException>(failureValue, u"Probe()");
    }
};

// A result of the bare interface: no error source and no error text.
class PlainResult : public KvLib::StatusBase {
public:
    explicit PlainResult(DWORD code) : StatusBase(code) {}
    bool Succeeded() const override { return ErrorCode() == 0; }
};

widestring ResultText(const std::u16string& text) { return widestring(text.c_str()); }

TEST(KvLibResult, UntouchedResultSucceedsWithAnEmptyName)
{
    KvLib::Win32Result result;
    EXPECT_TRUE(result.Succeeded());
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(result.FunctionName(), u"");
    EXPECT_EQ(result.ResultText(), u" succeeded.");
}

TEST(KvLibResult, FailureTextNamesFunctionSourceCodeAndSystemText)
{
    ProbeResult<KvLib::FileStatusBase> result;
    EXPECT_FALSE(result.CallEnded(true, ERROR_INVALID_HANDLE));
    EXPECT_EQ(result.ErrorCode(), 6u);
    EXPECT_EQ(result.ErrorSource(), u"Windows");
    ASSERT_FALSE(DescribeWindowsError(6).empty());
    EXPECT_EQ(result.FailureText(), ResultText(u"Probe() failed: Windows error: 6: " + DescribeWindowsError(6)));
    EXPECT_EQ(result.ResultText(), result.FailureText());
    EXPECT_EQ(PlainResult(5).FailureText(), u" failed: error code: 5.");
}

TEST(KvLibResult, AFailureValueWithoutLastErrorIsNoFailure)
{
    // How a valid 0xFFFFFFFF from GetFileSize or SetFilePointer is told from an error: nothing is
    // raised, the outputs may be set, and the success text carries the recorded name.
    ProbeResult<KvLib::StatusBase> raising;
    bool delivered = false;
    EXPECT_NO_THROW(delivered = raising.CallEnded(true, NO_ERROR));
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(raising.Succeeded());
    EXPECT_EQ(raising.ResultText(), u"Probe() succeeded.");
}

TEST(KvLibResult, RaisingPolicyThrowsTheFamilyExceptionWithTheResultsTexts)
{
    ProbeResult<KvLib::StatusBase> result;
    try {
        result.CallEnded(true, ERROR_ACCESS_DENIED);
        FAIL() << "no exception";
    } catch (const KvLib::EventException& e) {
        EXPECT_EQ(e.FunctionName(), u"Probe()");
        EXPECT_EQ(e.ErrorCode(), 5u);
        EXPECT_EQ(e.ErrorText(), DescribeWindowsError(5));
        EXPECT_EQ(std::string(e.what()), ToCodePageString(result.FailureText(), GetACP()));
        const KvLib::EventException copy(e);
        EXPECT_EQ(copy.FunctionName(), u"Probe()");
    }
    EXPECT_TRUE(result.Failed()) << "the raising object keeps its failure";
}

TEST(KvLibResult, FailureStaysUntilReplacedOrAssigned)
{
    ProbeResult<KvLib::FileStatusBase> result;
    result.CallEnded(true, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(result.CallEnded(false, NO_ERROR));
    EXPECT_EQ(result.ErrorCode(), 5u) << "a later success does not clear it";

    const ProbeResult<KvLib::FileStatusBase> copy(result);
    EXPECT_TRUE(copy.Succeeded()) << "a copy starts clean";
    EXPECT_EQ(copy.FunctionName(), u"");

    KvLib::FileResult target;
    target.Assign(result);
    EXPECT_EQ(target.FunctionName(), u"Probe()");
    EXPECT_EQ(target.ErrorCode(), 5u);
    target.Assign(KvLib::FileResult());
    EXPECT_TRUE(target.Succeeded());
}

} // namespace
