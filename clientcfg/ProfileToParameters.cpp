/*
 * Turns a connection profile into what a client connection runs on. ApplyProfileSettings copies
 * plain values, while AddProfileMethods builds authentication method objects and appends them to
 * params.methods. The latter goes through InitialMethod, which picks the method to build by the
 * profile's initialMethod value; a null result means that nothing is appended for it.
 */
#include "clientcfg/ProfileToParameters.h"

#include "clientcfg/StoredPassword.h"
#include "clientcfg/UserAuthMethods.h"

#include "mulib/Secur32Dll.h"
#include "ssh2/sshlib/SessionAuthenticator.h"

namespace {

// The password method of a profile, with its stored password when it keeps one; a stored password
// that does not open gives an empty one.
SSH::UserAuthMethodPtr PasswordMethod(const ProfileSettings& profile)
{
    auto method = std::make_shared<UserAuthMethodPassword>();
    if (!profile.storePassword)
        return method;
    // SecByteBlock wipes the opened password when it goes out of scope, on an exception too, so
    // Protect has to take the bytes before the return.
    CryptoPP::SecByteBlock password;
    OpenStoredPassword(profile.storedPassword, password);
    method->password.Protect(password.data(), password.size());
    return method;
}

SSH::UserAuthMethodPtr PublicKeyMethod(const ProfileSettings& profile, const ProfileKeypairLookup& keypairs)
{
    // An empty std::function throws when called, so a caller without a lookup is treated like a
    // slot without a keypair: the result is null.
    std::optional<SshKeypair> keypair = keypairs ? keypairs(profile.keypairSlot) : std::nullopt;
    if (!keypair)
        return nullptr;
    auto method = std::make_shared<UserAuthMethodPublicKey>();
    method->keypair = *keypair;
    method->slot = profile.keypairSlot;
    method->slotLabel = "slot";
    return method;
}

SSH::UserAuthMethodPtr GssApiWithMicMethod(const ProfileSettings& profile)
{
    // The probe comes first because the availability flags are read just below. Kerberos is listed
    // ahead of NTLM when both apply; when neither does, the method is still returned, with no
    // mechanism added here.
    Secur32Dll::ProbePackages();
    auto method = std::make_shared<UserAuthMethodGssApiWithMic>();
    if (profile.gssKerberos && Secur32Dll::KerberosAvailable)
        method->mechanisms.push_back(SSH::MechOidKerberos5());
    if (profile.gssNtlm && Secur32Dll::NtlmAvailable)
        method->mechanisms.push_back(SSH::MechOidNtlm());
    method->delegation = profile.gssMicDelegation;
    method->emptyUserName = true;
    return method;
}

SSH::UserAuthMethodPtr InitialMethod(const ProfileSettings& profile, const ProfileKeypairLookup& keypairs)
{
    switch (profile.initialMethod) {
    case ProfileMethodNone:
        return std::make_shared<UserAuthMethodNone>();
    case ProfileMethodPassword:
        return PasswordMethod(profile);
    case ProfileMethodPublicKey:
        return PublicKeyMethod(profile, keypairs);
    case ProfileMethodKbdi: {
        auto method = std::make_shared<UserAuthMethodKbdi>();
        method->submethods = profile.kbdiSubmethods;
        return method;
    }
    case ProfileMethodGssApiWithMic:
        return GssApiWithMicMethod(profile);
    default: // refused by the profile's validation
        return nullptr;
    }
}

} // namespace

void ApplyProfileSettings(const ProfileSettings& profile, ClientParameters& params)
{
    params.profile = profile;
    params.profileLoaded = true;
    params.host = profile.host;
    params.port = profile.port;
    params.userName = profile.userName;
    params.sspiHostAuth = profile.sspiHostAuth;
    params.permitDelegation = profile.permitDelegation;
    params.cipherList = profile.cipherList;
    params.macList = profile.macList;
    params.compressionList = profile.compressionList;
    params.kexList = profile.kexList;
    params.hostKeyList = profile.hostKeyList;
    // params.keepAlive takes only whether the number is nonzero: 0 gives false, 30 gives true. The
    // number itself stays readable in params.profile.
    params.keepAlive = profile.keepAlive != 0;
    params.keyReexchange = profile.keyReexchange;
}

void AddProfileMethods(const ProfileSettings& profile, ClientParameters& params, const ProfileKeypairLookup& keypairs)
{
    // Pushed ahead of the initial method and independent of it, so a profile yields two entries,
    // one or none.
    if (profile.gssKeyexMethod)
        params.methods.push_back(std::make_shared<UserAuthMethodGssApiKeyex>(true));
    if (SSH::UserAuthMethodPtr method = InitialMethod(profile, keypairs))
        params.methods.push_back(std::move(method));
}
