/*
 * Answers the questions the method walk and the console ask about one authentication: which
 * methods are worth trying, which keys were accepted or refused, and how a GSS-API mechanism or
 * error reads as text. The methods worth trying are worked out afresh on each call from the
 * server's list, the security packages present and the state of the shared GSS-API context, so an
 * answer can change once a key exchange completes that context. The release functions drop pending
 * answers by group, and Reset combines them with clearing the key records and freeing the context.
 */
#include "ssh2/sshlib/UiAuthenticator.h"

#include "ssh2/sshlib/ClientSspiKexHandler.h"
#include "ssh2/sshlib/NameList.h"

#include "foundation/PublicKeyBlob.h"

#include <tuple>

namespace SSH {

const CryptoPP::OID& MechOidKerberos5()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid; each + appends one component.
    static const CryptoPP::OID oid = CryptoPP::OID(1) + 2 + 840 + 113554 + 1 + 2 + 2;
    return oid;
}

const CryptoPP::OID& MechOidNtlm()
{
    static const CryptoPP::OID oid = CryptoPP::OID(1) + 3 + 6 + 1 + 4 + 1 + 311 + 2 + 2 + 10;
    return oid;
}

} // namespace SSH

namespace ClientLib {

namespace {

constexpr const char* kBaseMethods[] = {"none", "publickey", "password", "keyboard-interactive"};
constexpr char kWhitespace[] = "\t\n\r ";

std::string Trimmed(const std::string& text)
{
    // For " ab\n" first is 1 and the last kept index is 2, giving a length of 2 - 1 + 1 = 2. Once
    // a first character is found, the search from the end cannot fail.
    const size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

} // namespace

bool UiAuthenticator::AcceptedKeyRecord::operator<(const AcceptedKeyRecord& other) const
{
    // The views give the blobs a bytewise order that includes zero bytes. They are named locals
    // because std::tie binds only to lvalues. The algorithm compares first, so one blob under two
    // algorithm names makes two records.
    const std::string_view blob(reinterpret_cast<const char*>(keyBlob.data()), keyBlob.size());
    const std::string_view otherBlob(reinterpret_cast<const char*>(other.keyBlob.data()), other.keyBlob.size());
    return std::tie(algorithm, blob) < std::tie(other.algorithm, otherBlob);
}

UiAuthenticator::UiAuthenticator() : m_currentMethod(std::make_shared<SSH::UserAuthMethodNone>()) {}

std::string UiAuthenticator::GetSupportedMethods() const
{
    std::string list;
    for (const char* name : kBaseMethods)
        list += (list.empty() ? "" : ",") + std::string(name);
    // Kerberos alone is enough for both GSS-API methods, while NTLM alone adds only
    // "gssapi-with-mic".
    const bool kerberos = IsMechanismAvailable(SSH::MechOidKerberos5());
    if (kerberos || IsMechanismAvailable(SSH::MechOidNtlm()))
        list += ",gssapi-with-mic";
    if (kerberos)
        list += ",gssapi-keyex";
    return list;
}

std::string UiAuthenticator::GetMethodsToTry()
{
    std::string usable = GetSupportedMethods();
    // The fixed list is every supported name except "gssapi-keyex", which needs a completed
    // context. With "publickey,gssapi-keyex,password" remaining and no such context, the result is
    // "publickey,password".
    if (!m_gssContext.IsComplete())
        usable = SSH::NameListIntersect(usable, "none,publickey,password,keyboard-interactive,gssapi-with-mic");
    return SSH::NameListIntersect(m_remainingMethods, usable);
}

std::string UiAuthenticator::GetRemainingMethodsText() const
{
    if (m_remainingMethods.empty())
        return "No authentication methods remaining.";
    return "Remaining authentication methods: '" + m_remainingMethods + "'.";
}

bool UiAuthenticator::IsInNameList(const std::string& method)
{
    return SSH::NameListContains(GetMethodsToTry(), method);
}

bool UiAuthenticator::IsKeypairAccepted(const std::string& algorithm, const CryptoPP::SecByteBlock& keyBlob) const
{
    return m_acceptedKeypairs.count(AcceptedKeyRecord(algorithm, keyBlob)) != 0;
}

bool UiAuthenticator::IsKeypairExcluded(const CryptoPP::SecByteBlock& keyBlob) const
{
    // The fingerprint only finds the entry; the whole blob must match too, so another key with the
    // same fingerprint does not count as refused.
    const auto entry = m_excludedKeypairs.find(BubbleBabbleFingerprint(keyBlob));
    return entry != m_excludedKeypairs.end() && entry->second == keyBlob;
}

// Leaves a password change request and an info request alone; Reset drops those separately.
void UiAuthenticator::ReleasePendingReplies()
{
    m_pkOk.reset();
    m_gssExchange.reset();
    m_gssError.reset();
    m_gssErrorToken.reset();
}

void UiAuthenticator::ReleaseInfoRequest()
{
    m_infoRequest.reset();
    m_infoRequestOutstanding = false;
}

void UiAuthenticator::Reset()
{
    ReleasePendingReplies();
    ReleaseInfoRequest();
    m_passwordChangeReq.reset();
    // Leaves the pointer null, unlike the constructor, which starts with the "none" method, so
    // users of CurrentMethod must allow for null.
    m_currentMethod.reset();
    m_excludedKeypairs.clear();
    m_acceptedKeypairs.clear();
    m_gssContext.Free();
}

void UiAuthenticator::Attach(SSH::ClientSspiKexHandler& kexFactory)
{
    // The handler gets the same context whose completeness GetMethodsToTry checks, which is how a
    // key exchange makes "gssapi-keyex" usable.
    kexFactory.UseContext(m_gssContext);
}

const UiAuthenticator::KbdiInfoRequest* UiAuthenticator::PendingInfoRequest() const
{
    // The pointer still belongs to m_infoRequest and must not be kept past ReleaseInfoRequest.
    return m_infoRequest && m_infoRequestOutstanding ? m_infoRequest.get() : nullptr;
}

std::string UiAuthenticator::GetMechanismName(const CryptoPP::OID& mechanism)
{
    if (mechanism == SSH::MechOidKerberos5())
        return "Kerberos 5";
    if (mechanism == SSH::MechOidNtlm())
        return "NTLM";
    // An OID of 1.2.3 reads "GSS (1,2,3)" and one without components "GSS (null)".
    std::string components;
    for (const CryptoPP::word32 value : mechanism.GetValues())
        components += (components.empty() ? "" : ",") + std::to_string(value);
    return "GSS (" + (components.empty() ? std::string("null") : components) + ")";
}

bool UiAuthenticator::IsMechanismKnown(const CryptoPP::OID& mechanism)
{
    return mechanism == SSH::MechOidKerberos5() || mechanism == SSH::MechOidNtlm();
}

bool UiAuthenticator::IsMechanismAvailable(const CryptoPP::OID& mechanism)
{
    // Must come before the two flags are read, as they hold the result of the probe.
    Secur32Dll::ProbePackages();
    return (mechanism == SSH::MechOidKerberos5() && Secur32Dll::KerberosAvailable) ||
           (mechanism == SSH::MechOidNtlm() && Secur32Dll::NtlmAvailable);
}

std::string UiAuthenticator::FormatGssError(uint32_t major, uint32_t minor, const std::string& message)
{
    std::string text = "GSS error received. Major status: " + std::to_string(major) +
                       ", minor status: " + std::to_string(minor);
    const std::string trimmed = Trimmed(message);
    if (!trimmed.empty())
        text += ", message: " + trimmed;
    // A message that already ends in a period gets no second one: " denied.\n" ends the text with
    // "message: denied."
    if (text.back() != '.')
        text += ".";
    return text;
}

} // namespace ClientLib
