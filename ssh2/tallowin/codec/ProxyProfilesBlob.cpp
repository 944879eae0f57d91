/*
 * Joins the profile list's own coding to the blob functions. The first lambda runs the list's
 * coder on the blob's context; when that returns 0, the second throws with the texts the context
 * collected.
 */
#include "ssh2/tallowin/codec/ProxyProfilesBlob.h"

#include "ssh2/tallowin/codec/RecordBlob.h"
#include "ssh2/tallowin/codec/RecordFields.h"

void EncodeProxyProfiles(CryptoPP::BufferedTransformation& out, const ProxyProfileList& profiles)
{
    CfgEncDec::WriteBlob(
        out, [&](EncodeContext& context) { return profiles.Encode(context); },
        [](ErrorInfo& errors) { ThrowBlobFailure(u"Error encoding proxy profiles: ", errors); });
}

void DecodeProxyProfiles(CryptoPP::BufferedTransformation& in, ProxyProfileList& profiles)
{
    CfgEncDec::ReadBlob(
        in, [&](DecodeContext& context) { return profiles.Decode(context); },
        [](ErrorInfo& errors) { ThrowBlobFailure(u"Error decoding proxy profiles: ", errors); });
}
