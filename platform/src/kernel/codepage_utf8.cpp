// Code page 65001: UTF-8 as Windows reads it. Overlong forms, encoded surrogates and values above U+10FFFF
// are invalid; each maximal invalid subsequence (and a truncated sequence at the end) becomes one U+FFFD.
#include "kernel/codepage_registry.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

namespace platform {
namespace {

class Utf8Page final : public CodePage {
public:
    UINT Number() const override { return CP_UTF8; }
    const CodePageInfo& Info() const override { return m_info; }
    bool IsUnicode() const override { return true; }

    DecodedChar Decode(const BYTE* bytes, std::size_t count) const override
    {
        const codec::Utf8Char decoded = codec::DecodeUtf8Char(bytes, count);
        return {decoded.length, decoded.codePoint, decoded.status == codec::Utf8Status::Complete,
                decoded.status == codec::Utf8Status::Incomplete};
    }

    std::size_t Encode(char32_t codePoint, bool, BYTE* out) const override
    {
        if (codec::IsSurrogate(codePoint))
            return 0;
        return codec::EncodeUtf8(codePoint, out);
    }

private:
    CodePageInfo m_info{4, {'?', 0}, {}, 0xFFFD, "UTF-8"};
};

} // namespace

const CodePage& Utf8CodePage()
{
    static const Utf8Page page;
    return page;
}

} // namespace platform
