// The bridge between the settings file stream and the record coders, which write through an
// EncodeContext and read through a DecodeContext (DuDarLib/EncodeDecodeContext.h). A record's
// bytes are stored in the file as one string primitive, a "blob".
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/queue.h>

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
    auto* captured = new CryptoPP::ByteQueue;  // owned by the context; its buffers wipe themselves
    FilterEncodeContext context(captured);
    if (encode(static_cast<EncodeContext&>(context)) == 0)
        fail(context.m_errorInfo);
    WriteUint32(out, static_cast<DWORD>(captured->MaxRetrievable()));
    captured->TransferTo(out);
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
