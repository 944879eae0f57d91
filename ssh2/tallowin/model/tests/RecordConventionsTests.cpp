// The record coding convention (trails, stopping at the first failed field, wide texts) and the
// member condition objects.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordCopy.h"

using namespace modeltest;

namespace {

// One Code method serves both directions: with a RecordEncoder it writes the four fields in chain
// order, with a RecordDecoder it fills them, and Result gives the byte count, or 0 after a
// failure. The first field that fails stops the chain and leaves its trail in the context's
// errors. RecordCopy follows the same stopping rule for assignment, with m_allocFailure in place
// of the errors. The condition tests are separate: they evaluate chains of conditions that read
// live fields through pointers.
struct Sample {
    bool flag = true;
    DWORD number = 0x01020304;
    std::u16string text = u"ab";
    BYTE small = 7;

    // Self is deduced and the coder is a forwarding reference, so that a temporary coder can be
    // passed straight in.
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self)
    {
        // The order of these calls is the stored order; moving one changes the format.
        return coder.Boolean(self.flag, "m_flag")
            .Word32(self.number, "m_number")
            .WideString(self.text, "m_text")
            .Byte(self.small, "m_small")
            .Result();
    }
};

// One byte of flag, four of number with the high byte first, then the text: its length word counts
// bytes, 4 for two characters, and each character has its low byte first. The last byte is small,
// which makes 14.
const Bytes SampleBytes = {0x01, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x04, 'a', 0x00, 'b', 0x00, 0x07};

TEST(RecordCoding, FieldsInOrderWithTheirByteCount)
{
    BufferEncodeContext out;
    Sample sample;
    EXPECT_EQ(Sample::Code(RecordEncoder(out, "Sample"), sample), SampleBytes.size());
    EXPECT_EQ(out.m_bytes, SampleBytes);

    DecodeContext in(SampleBytes.data(), static_cast<DWORD>(SampleBytes.size()));
    Sample read;
    // A new Sample already holds the expected values, so they are wiped first; otherwise the
    // checks would pass even if nothing were read.
    read.flag = false;
    read.number = 0;
    read.text.clear();
    read.small = 0;
    EXPECT_EQ(Sample::Code(RecordDecoder(in, "Sample"), read), SampleBytes.size());
    EXPECT_TRUE(read.flag);
    EXPECT_EQ(read.number, 0x01020304u);
    EXPECT_EQ(ToUtf8(read.text), "ab");
    EXPECT_EQ(read.small, 7);
}

TEST(RecordCoding, TheThirdFieldFailingStopsTheRecordWithItsTrail)
{
    BufferEncodeContext out(5 + 4 + 1);  // room for the first two fields and not for the text
    Sample sample;
    EXPECT_EQ(Sample::Code(RecordEncoder(out, "Sample"), sample), 0u);
    // The text needs 4 + 4 = 8 bytes and 5 are left. Its length word would fit, but nothing of a
    // failed field is written.
    EXPECT_EQ(out.m_bytes, Bytes(SampleBytes.begin(), SampleBytes.begin() + 5));
    EXPECT_EQ(Errors(out), "EncodeString(): out of space|called from Sample::Encode() at m_text");
}

TEST(RecordCoding, EveryTruncatedInputFailsAtTheFieldItCuts)
{
    // Indexed by the input length: 0 bytes cut the flag, 1 to 4 the number, 5 to 12 the text and
    // 13 the last byte.
    const char* cutField[] = {"m_flag", "m_number", "m_number", "m_number", "m_number", "m_text", "m_text",
                              "m_text", "m_text", "m_text", "m_text", "m_text", "m_text", "m_small"};
    for (size_t length = 0; length < SampleBytes.size(); ++length) {
        DecodeContext in(SampleBytes.data(), static_cast<DWORD>(length));
        Sample read;
        EXPECT_EQ(Sample::Code(RecordDecoder(in, "Sample"), read), 0u) << length;
        const std::string errors = Errors(in);
        const std::string trail = std::string("called from Sample::Decode() at ") + cutField[length];
        EXPECT_EQ(errors.substr(errors.size() - trail.size()), trail) << length << ": " << errors;
    }
}

TEST(RecordCoding, AWideTextOfOddLengthIsRefused)
{
    // All three announced bytes are there, so the odd length is the only reason for refusal.
    const Bytes odd = {0x00, 0x00, 0x00, 0x03, 'a', 0x00, 'b'};
    DecodeContext in(odd.data(), static_cast<DWORD>(odd.size()));
    std::u16string text = u"kept";
    EXPECT_EQ(RecordDecoder(in, "Sample").WideString(text, "m_text").Result(), 0u);
    EXPECT_EQ(Errors(in), "DecodeWideString(): unexpected end of unicode string|called from Sample::Decode() at m_text");
    // A refused field leaves its target alone and puts the read position back before the length
    // word.
    EXPECT_EQ(ToUtf8(text), "kept");
    EXPECT_EQ(in.Position(), 0u);
}

TEST(RecordCoding, NestedPartsReportFromTheInsideOut)
{
    BufferEncodeContext out(0);
    // With no room at all the innermost byte fails first; Inner adds its trail, then Outer adds
    // its own for the part.
    const DWORD written = RecordEncoder(out, "Outer")
                              .Part([](EncodeContext& c) { return RecordEncoder(c, "Inner").Byte(1, "m_b").Result(); },
                                    "m_inner")
                              .Result();
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Errors(out), "EncodeByte(): out of space|called from Inner::Encode() at m_b|"
                           "called from Outer::Encode() at m_inner");
}

TEST(RecordCoding, ValidityFailuresNameTheClass)
{
    ErrorInfo errors;
    // Returns false, so a validity check can report and return in one statement.
    EXPECT_FALSE(ReportInvalid(errors, "ProxyProfile", "invalid proxy port value"));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_STREQ(errors.errors[0].c_str(), "ProxyProfile::IsValid(): invalid proxy port value");
}

struct Fields {
    bool on = true;
    BYTE level = 9;
    std::u16string drive;
};

TEST(MemberConditions, EqualsNotEqualsAndGetterReadTheCurrentValues)
{
    Fields fields;
    // Evaluation takes a member description, but these conditions decide from the fields they
    // point to, so an empty one will do.
    const MemberInfo described;
    // The conditions keep the address of a field, not its value, so fields must outlive them and
    // later changes show at once.
    std::unique_ptr<MemberCondition> onIsSet(MakeEquals<BYTE>(&fields.on, 1));
    std::unique_ptr<MemberCondition> levelIsNot3(MakeNotEquals<DWORD>(&fields.level, 3));
    // Holds while WideTextLength(drive) is above 0: the empty drive gives 0 and fails, "D" gives 1
    // and passes.
    std::unique_ptr<MemberCondition> driveGiven(MakeGetterGreater(&fields.drive, WideTextLength, 0));
    EXPECT_TRUE(onIsSet->EvaluateChain(described));
    EXPECT_TRUE(levelIsNot3->EvaluateChain(described));
    EXPECT_FALSE(driveGiven->EvaluateChain(described));
    fields.on = false;
    fields.level = 3;
    fields.drive = u"D";
    EXPECT_FALSE(onIsSet->EvaluateChain(described));
    EXPECT_FALSE(levelIsNot3->EvaluateChain(described));
    EXPECT_TRUE(driveGiven->EvaluateChain(described));
}

TEST(MemberConditions, AChainHoldsWhileEveryConditionHolds)
{
    Fields fields;
    const MemberInfo described;
    // The last argument is the next link of the chain. Each link is made to fail once below while
    // the other one holds.
    std::unique_ptr<MemberCondition> chain(MakeEquals<BYTE>(&fields.on, 1, MakeEquals<BYTE>(&fields.level, 9)));
    EXPECT_TRUE(chain->EvaluateChain(described));
    fields.level = 2;
    EXPECT_FALSE(chain->EvaluateChain(described));
    fields.level = 9;
    fields.on = false;
    EXPECT_FALSE(chain->EvaluateChain(described));
}

TEST(MemberConditions, AMemberWithoutAConditionIsInUse)
{
    Fields fields;
    MemberInfo member(u"level", &fields.level, 0);
    EXPECT_TRUE(MemberInUse(member));
    // A null condition leaves the member without any, so it stays in use instead of disappearing.
    WhenEnabled(member, nullptr);  // a condition that could not be allocated
    EXPECT_TRUE(member.m_condition.IsEmpty());
    EXPECT_TRUE(MemberInUse(member));
    WhenEnabled(member, MakeEquals<BYTE>(&fields.on, 1));
    fields.on = false;
    EXPECT_FALSE(MemberInUse(member));
    MemberInfo copy = member;  // copies share the chain
    // Changed after the copy was made: the copy's answer follows the live field, not the state at
    // copying.
    fields.on = true;
    EXPECT_TRUE(MemberInUse(copy));
}

} // namespace

namespace {

struct Part : AllocFailure {
    DWORD bits = 0;
    Part() = default;
    Part(const Part&) = default;
    // Goes through RecordCopy so that a failure marked on the source part is taken over, where an
    // enclosing record can pick it up.
    Part& operator=(const Part& other)
    {
        RecordCopy(*this, other).Value(bits, other.bits);
        return *this;
    }
};

struct Record : AllocFailure {
    DWORD port = 0;
    DuDarString name;
    Part part;
    bool flag = false;

    Record() = default;
    Record(const Record&) = default;
    // The order of the chain decides what a failed copy leaves behind: fields before the failure
    // are new, those after it keep their old values.
    Record& operator=(const Record& other)
    {
        RecordCopy(*this, other)
            .Value(port, other.port)
            .Buffer(name, other.name)
            .Part(part, other.part)
            .Value(flag, other.flag);
        return *this;
    }
};

// Within this file's unnamed namespace this function hides the struct of the same name, so from
// here on plain Sample means the function.
Record Sample(DWORD port, const char* name, DWORD bits, bool flag)
{
    Record record;
    record.port = port;
    record.name = DuDarString(name);
    record.part.bits = bits;
    record.flag = flag;
    return record;
}

TEST(RecordCopy, ASoundSourceIsCopiedWhole)
{
    Record target = Sample(1, "old", 1, false);
    target = Sample(2, "new", 24, true);
    EXPECT_EQ(target.port, 2u);
    EXPECT_STREQ(target.name.c_str(), "new");
    EXPECT_EQ(target.part.bits, 24u);
    EXPECT_TRUE(target.flag);
    EXPECT_EQ(target.m_allocFailure, 0u);
}

TEST(RecordCopy, ASourceWithAFailureCopiesNothingAndPassesItOn)
{
    Record source = Sample(2, "new", 24, true);
    source.m_allocFailure = 40;
    Record target = Sample(1, "old", 1, false);
    target = source;
    EXPECT_EQ(target.m_allocFailure, 40u);
    EXPECT_EQ(target.port, 1u);
    EXPECT_STREQ(target.name.c_str(), "old");
    EXPECT_FALSE(target.flag);
}

TEST(RecordCopy, AMemberFailureStopsTheCopyThere)
{
    Record source = Sample(2, "new", 24, true);
    source.name.af_ = 17;  // the source's text could not be allocated
    Record target = Sample(1, "old", 1, false);
    target = source;
    // The port comes before the name in the chain and is already copied when the name fails; the
    // part and the flag come later and stay old.
    EXPECT_EQ(target.port, 2u);
    EXPECT_EQ(target.m_allocFailure, 17u);
    EXPECT_EQ(target.part.bits, 1u);
    EXPECT_FALSE(target.flag);

    // Now the failure sits one level deeper: the part's mark 8 rises to the record, and the flag
    // behind the part is not copied.
    Record partFailed = Sample(3, "x", 5, true);
    partFailed.part.m_allocFailure = 8;
    Record other = Sample(1, "old", 1, false);
    other = partFailed;
    EXPECT_STREQ(other.name.c_str(), "x");
    EXPECT_EQ(other.m_allocFailure, 8u);
    EXPECT_FALSE(other.flag);
}

} // namespace
