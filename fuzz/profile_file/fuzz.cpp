// A connection profile image through CorrindelProfile::Decode. A record that decodes passes its
// own validation, and its algorithm lists are the ones its flags build; a refused image says why.
#include "fuzz/support/Check.h"

#include "clientcfg/CorrindelProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CryptoPP::ByteQueue image;
    image.Put(data, size);
    CorrindelProfile profile;
    if (!profile.Decode(image)) {
        fuzz::CheckReason(profile.lastError, "a refused profile");
        return 0;
    }
    const ProfileSettings& s = profile.settings;
    fuzz::Check(FirstValidationFailure(s) == nullptr, "a decoded profile passes its validation");
    ascstring cipher, mac, compression;
    BuildCipherList(s.cipherFlags, cipher);
    BuildMacList(s.macFlags, mac);
    BuildCompressionList(s.compressionFlags, compression);
    fuzz::Check(cipher == s.cipherList && mac == s.macList && compression == s.compressionList,
                "a decoded profile's lists agree with its flags");
    fuzz::Check(s.hostKeyList == HostKeyListFor(s.hostKeyPreference), "the host-key list agrees with the preference");
    return 0;
}
