// The settings file's header and the order of version texts.
#include "ssh2/tallowin/codec/SettingsHeader.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <cryptopp/queue.h>
#include <gtest/gtest.h>

namespace {

CryptoPP::ByteQueue Bytes(const std::string& bytes)
{
    CryptoPP::ByteQueue queue;
    queue.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return queue;
}

// Puts a four-byte, high-byte-first length before the text. Only the last length byte is filled,
// so the text must stay below 256 bytes; "Pellmar 4.03" gets 00 00 00 0c.
std::string Header(const std::string& text)
{
    std::string length(4, '\0');
    length[3] = static_cast<char>(text.size());
    return length + text;
}

// Returns the message of a refused header, or an empty text when the header was read. A row that
// expects a refusal therefore fails if its header is accepted.
std::u16string FailureOf(const std::string& bytes)
{
    auto in = Bytes(bytes);
    try {
        ReadSettingsHeader(in);
    } catch (const CfgEncDec::CEncodeDecodeException& e) {
        return e.Message();
    }
    return u"";
}

TEST(SettingsHeaderTest, IsTheLengthAndTheTextByteForByte)
{
    CryptoPP::ByteQueue out;
    WriteSettingsHeader(out);
    std::string written(out.MaxRetrievable(), '\0');
    out.Get(reinterpret_cast<CryptoPP::byte*>(written.data()), written.size());
    // The size 16 is given because the literal starts with zero bytes, at which a plain C string
    // would end: 4 length bytes and 12 of text.
    EXPECT_EQ(written, std::string("\x00\x00\x00\x0cPellmar 4.03", 16));

    auto in = Bytes(written);
    EXPECT_EQ(ReadSettingsHeader(in), "4.03");
    EXPECT_EQ(in.MaxRetrievable(), 0u);
}

TEST(SettingsHeaderTest, OlderVersionsAreRead)
{
    // The version is whatever follows "Pellmar ", so an empty text and one without a dot are read
    // as well.
    for (const char* version : {"3.07", "2.9", "3.28", "4.01", "", "4"}) {
        auto in = Bytes(Header(std::string("Pellmar ") + version));
        EXPECT_EQ(ReadSettingsHeader(in), version);
    }
}

TEST(SettingsHeaderTest, RefusalsTable)
{
    struct Case {
        std::string bytes;
        const char16_t* failure;
    };
    // A newer version and a wrong prefix have different messages. "Pellmar" without its trailing
    // space counts as a wrong prefix, and the last row announces 12 bytes but holds 7.
    const Case cases[] = {
        {Header("Pellmar 4.04"), u"unsupported configuration version"},
        {Header("Pellmar 10.0"), u"unsupported configuration version"},
        {Header("Pellmar 5"), u"unsupported configuration version"},
        {Header("pellmar 4.03"), u"invalid configuration version data detected"},
        {Header("Pellmar"), u"invalid configuration version data detected"},
        {Header(""), u"invalid configuration version data detected"},
        {"", u"unexpected end of packet"},
        {std::string("\0\0\0\x0cPellmar", 11), u"unexpected end of packet"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf(c.bytes), c.failure) << c.bytes;
}

TEST(SettingsHeaderTest, VersionOrderKeepsEveryGateInOrderAndNumbersTheMajor)
{
    // The major part is ordered as a number, so 9.99 is below 10.0, but the minor part as text:
    // 3.3 lies after 3.28 and before 3.30.
    const char* ascending[] = {"", "2.9", "3.00", "3.07", "3.09", "3.10", "3.12", "3.20", "3.25", "3.26",
                               "3.27", "3.28", "3.3", "3.30", "3.31", "3.9", "3.95", "4.01", "4.03", "9.99",
                               "10.0", "010.1"};
    for (size_t i = 0; i < std::size(ascending); ++i) {
        EXPECT_EQ(CompareSettingsVersions(ascending[i], ascending[i]), 0) << ascending[i];
        for (size_t j = i + 1; j < std::size(ascending); ++j) {
            EXPECT_LT(CompareSettingsVersions(ascending[i], ascending[j]), 0) << ascending[i] << " " << ascending[j];
            EXPECT_GT(CompareSettingsVersions(ascending[j], ascending[i]), 0) << ascending[j] << " " << ascending[i];
        }
    }
    // Leading zeros of the major part do not count.
    EXPECT_EQ(CompareSettingsVersions("04.03", "4.03"), 0);
}

} // namespace
