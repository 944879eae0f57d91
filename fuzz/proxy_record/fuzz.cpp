// A proxy settings registry record through ProxySettingsRecord::Decode. A record that decodes
// encodes, and that encoding decodes and encodes to the same bytes; a refused record says why.
#include "fuzz/support/Check.h"

#include "clientcfg/ProxySettingsRecord.h"

#include <string>

namespace {

std::string Bytes(const CryptoPP::ByteQueue& queue)
{
    std::string bytes(static_cast<size_t>(queue.MaxRetrievable()), '\0');
    queue.Peek(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
    return bytes;
}

bool Decode(ProxySettingsRecord& record, CryptoPP::ByteQueue queue)
{
    try {
        record.Decode(queue);
        return true;
    } catch (const CryptoPP::InvalidDataFormat& refused) {
        fuzz::CheckReason(refused.what(), "a refused proxy record");
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CryptoPP::ByteQueue input;
    input.Put(data, size);
    ProxySettingsRecord record;
    if (!Decode(record, input))
        return 0;
    const CryptoPP::ByteQueue encoded = record.Encode();
    ProxySettingsRecord again;
    fuzz::Check(Decode(again, encoded), "an encoded proxy record decodes");
    fuzz::Check(Bytes(again.Encode()) == Bytes(encoded), "a decoded encoding encodes to the same bytes");
    return 0;
}
