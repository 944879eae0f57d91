#include "clientcfg/ProfileSettings.h"

#include "mulib/Secur32Dll.h"

#include "codec/BigEndian.h"

#include <string>

void Ip4AddressToText(DWORD address, ascstring& text)
{
    unsigned char parts[4];
    codec::StoreBigEndian32(parts, address); // the most significant part first
    std::string dotted;
    for (const unsigned char part : parts) {
        if (!dotted.empty())
            dotted += '.';
        dotted += std::to_string(part);
    }
    text.assign(dotted);
}

ProfileLoginPart::ProfileLoginPart()
{
    Secur32Dll::ProbePackages();
    gssKerberos = Secur32Dll::KerberosAvailable;
    gssNtlm = Secur32Dll::NtlmAvailable;
}
