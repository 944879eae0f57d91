#include "clientcfg/ProfileSettings.h"

#include "mulib/Secur32Dll.h"

#include <string>

void Ip4AddressToText(DWORD address, ascstring& text)
{
    std::string dotted;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!dotted.empty())
            dotted += '.';
        dotted += std::to_string((address >> shift) & 0xFF);
    }
    text.assign(dotted);
}

ProfileLoginPart::ProfileLoginPart()
{
    Secur32Dll::ProbePackages();
    gssKerberos = Secur32Dll::KerberosAvailable;
    gssNtlm = Secur32Dll::NtlmAvailable;
}
