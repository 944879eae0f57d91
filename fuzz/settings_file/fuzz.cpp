// The whole settings file through PellmarSettings::Decode. A file that decodes must encode, unless
// the encoder refuses it for the one reason it documents (no Windows group); the encoding must
// decode to a tree that encodes to the same bytes. A refused file says why.
#include "fuzz/support/Check.h"

#include "ssh2/tallowin/codec/PellmarSettings.h"

#include <cryptopp/filters.h>

#include <cstdio>
#include <string>

namespace {

bool Decode(PellmarSettings& settings, const std::string& bytes)
{
    CryptoPP::StringSource source(bytes, true);
    return settings.Decode(source);
}

bool Encode(PellmarSettings& settings, std::string& bytes)
{
    CryptoPP::StringSink sink(bytes);
    return settings.Encode(sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PellmarSettings settings(false);
    if (!Decode(settings, std::string(reinterpret_cast<const char*>(data), size))) {
        fuzz::CheckReason(settings.Status(), "a refused settings file");
        return 0;
    }
    std::string encoded;
    if (!Encode(settings, encoded)) {
        const std::u16string& status = settings.Status();
        fuzz::Check(status.find(u"there must be at least one Windows group entry") != std::u16string::npos,
                    "a decoded settings file encodes");
        return 0;
    }
    PellmarSettings again(false);
    fuzz::Check(Decode(again, encoded), "an encoded settings file decodes");
    std::string reencoded;
    fuzz::Check(Encode(again, reencoded) && reencoded == encoded, "a decoded encoding encodes to the same bytes");
    return 0;
}
