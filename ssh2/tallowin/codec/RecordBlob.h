// The bridge between the settings file stream and the record coders, which write through an
// EncodeContext and read through a DecodeContext (DuDarLib/EncodeDecodeContext.h). A record's
// bytes are stored in the file as one string primitive, a "blob".
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/filters.h>
#include <cryptopp/misc.h>

#include <memory>

namespace CfgEncDec {

// An encode context whose committed bytes go to an attached transformation, owned by the
// context. Reserve always has room; the scratch buffer is zeroed whenever it is given up.
class FilterEncodeContext : public EncodeContext {
public:
    explicit FilterEncodeContext(BufferedTransformation* attachment) : m_attachment(attachment) {}
    FilterEncodeContext(const FilterEncodeContext&) = delete;
    FilterEncodeContext& operator=(const FilterEncodeContext&) = delete;

    BYTE* Reserve(DWORD n) override;
    void Commit(DWORD n) override;

private:
    std::unique_ptr<BufferedTransformation> m_attachment;
    CryptoPP::SecByteBlock m_scratch;
};

// The record decoders read blobs from memory.
using MemoryDecodeContext = DecodeContext;

// Writes what encode(EncodeContext&) produces as one blob. When encode returns 0
// nothing is written and fail(ErrorInfo&) is called with the context's texts; it should throw.
template <class Encode, class Fail>
void WriteBlob(BufferedTransformation& out, Encode&& encode, Fail&& fail)
{
    CryptoPP::SecByteBlock captured;
    {
        std::string bytes;
        FilterEncodeContext context(new CryptoPP::StringSink(bytes));
        const DWORD written = encode(static_cast<EncodeContext&>(context));
        captured.Assign(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        CryptoPP::SecureWipeBuffer(reinterpret_cast<BYTE*>(bytes.data()), bytes.size());
        if (written == 0)
            fail(context.m_errorInfo);
    }
    WriteByteBlock(out, captured);
}

// Reads one blob and runs decode(DecodeContext&) on its bytes, which are wiped afterwards. Bytes
// the decoder leaves are accepted. When decode returns 0, fail(ErrorInfo&) is called.
template <class Decode, class Fail>
void ReadBlob(BufferedTransformation& in, Decode&& decode, Fail&& fail)
{
    CryptoPP::SecByteBlock bytes;
    ReadBlockString(in, bytes);
    MemoryDecodeContext context(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (decode(static_cast<DecodeContext&>(context)) == 0)
        fail(context.m_errorInfo);
}

} // namespace CfgEncDec
