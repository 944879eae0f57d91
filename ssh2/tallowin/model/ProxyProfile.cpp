/*
 * Copies, describes, orders, stores and checks one proxy profile. Encode and Decode both go
 * through the Code template, which fixes one field order for the two directions. The password is
 * stored in its encrypted form alone. Decode does not call IsValid, so checking what was read is a
 * separate step for the caller. A copy leaves its allocation result in m_allocFailure, which has
 * to be looked at before the copy is used.
 */
#include "ssh2/tallowin/model/ProxyProfile.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/SettingsEnums.h"

ProxyProfile::ProxyProfile() = default;

ProxyProfile::ProxyProfile(const ProxyProfile& other) : MemberMapEvaluator(other)
{
    *this = other;
}

ProxyProfile::~ProxyProfile() = default;

ProxyProfile& ProxyProfile::operator=(const ProxyProfile& other)
{
    RecordCopy copy(*this, other);
    copy.Buffer(m_profileName, other.m_profileName)
        .Value(m_proxyType, other.m_proxyType)
        .Buffer(m_proxyHost, other.m_proxyHost)
        .Value(m_proxyPort, other.m_proxyPort)
        .Value(m_resolveLocally, other.m_resolveLocally)
        .Buffer(m_proxyUsername, other.m_proxyUsername);
    // A failed copy ends before the password is touched, so the target still has its former
    // password and must not be used as a copy of the source.
    if (copy.Failed())
        return *this;
    m_proxyPassword.m_allocFailure = other.m_proxyPassword.m_allocFailure;
    m_proxyPassword = other.m_proxyPassword;
    // The password has two failure words, its own and that of its encrypted buffer, and the first
    // that is not 0 becomes the record's. With 0 and 8 the record gets 8; with 0 and 0 it stays
    // without failure. Reading only the first would miss a buffer that could not be copied.
    m_allocFailure = m_proxyPassword.m_allocFailure != 0 ? m_proxyPassword.m_allocFailure
                                                         : m_proxyPassword.encrypted.af_;
    return *this;
}

void ProxyProfile::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(MemberInfo(u"profileName", &m_profileName, DuDarString(), 65001)
                           .SetCaption(u"Profile name")
                           .SetHelp(u"The name by which connect and forwarding rules refer to this profile. Names are "
                                    u"compared byte for byte, so case matters.")));
    map.Insert(MemberInfo(u"proxyType", &m_proxyType, BYTE{ProxyNone}, &ProxyTypeEnumInfo::Instance())
                   .SetCaption(u"Proxy type")
                   .SetHelp(u"None connects directly, without a proxy. SOCKS4, SOCKS5 and HTTP name the protocol "
                            u"spoken to the proxy."));
    map.Insert(MemberInfo(u"proxyHost", &m_proxyHost, DuDarString(), 65001)
                   .SetCaption(u"Proxy host")
                   .SetHelp(u"The proxy server, as a DNS name or an IP address."));
    map.Insert(WithRange(MemberInfo(u"proxyPort", &m_proxyPort, DWORD{1080})
                             .SetCaption(u"Proxy port")
                             .SetHelp(u"The proxy server's port; usually 1080 for SOCKS proxies and 80 for HTTP "
                                      u"proxies."),
                         1, 65535));
    map.Insert(MemberInfo(u"resolveLocally", &m_resolveLocally, false)
                   .SetCaption(u"Resolve locally")
                   .SetHelp(u"On: the server resolves every DNS name given as a target and hands the proxy an IP "
                            u"address. Off: the proxy receives the name unchanged."));
    map.Insert(MemberInfo(u"proxyUsername", &m_proxyUsername, DuDarString(), 65001)
                   .SetCaption(u"Proxy username")
                   .SetHelp(u"The user name for authenticating to a SOCKS5 proxy."));
    map.Insert(MemberInfo(u"proxyPassword", &m_proxyPassword)
                   .SetCaption(u"Proxy password")
                   .SetHelp(u"The password for authenticating to a SOCKS5 proxy; it is stored reversibly "
                            u"protected."));
}

int ProxyProfile::CompareSortOrder(const ProxyProfile& a, const ProxyProfile& b)
{
    // The name alone decides, so two profiles with the same name but different hosts compare as
    // equal.
    return a.m_profileName.Compare(b.m_profileName);
}

template <class Coder, class Self>
DWORD ProxyProfile::Code(Coder&& coder, Self& self)
{
    // The order of these calls is the stored layout. Moving, adding or removing one changes
    // writing and reading together, and records stored earlier would then be read into the wrong
    // fields.
    return coder.String(self.m_profileName, "m_profileName")
        .Byte(self.m_proxyType, "m_proxyType")
        .String(self.m_proxyHost, "m_proxyHost")
        .Word32(self.m_proxyPort, "m_proxyPort")
        .Boolean(self.m_resolveLocally, "m_resolveLocally")
        .String(self.m_proxyUsername, "m_proxyUsername")
        .Bytes(self.m_proxyPassword.encrypted, "m_proxyPassword")
        .Result();
}

DWORD ProxyProfile::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "ProxyProfile"), *this);
}

DWORD ProxyProfile::Decode(DecodeContext& context)
{
    // Reading fills only the encrypted form, so plain text left from before would belong to
    // another password. It is dropped first and stays dropped if reading fails.
    m_proxyPassword.plain.resize(0);
    return Code(RecordDecoder(context, "ProxyProfile"), *this);
}

bool ProxyProfile::IsValid(ErrorInfo& errors) const
{
    // Only the upper bound is tested, so a type numbered above ProxyHttp is refused until this
    // line is changed.
    if (m_proxyType > ProxyHttp)
        return ReportInvalid(errors, "ProxyProfile", "invalid proxy type value");
    // A direct connection needs no host, so an empty one is refused only when a proxy type is
    // chosen.
    if (m_proxyType != ProxyNone && m_proxyHost.size() == 0)
        return ReportInvalid(errors, "ProxyProfile", "empty proxy host value");
    // The port is checked for every type: a profile of type ProxyNone with port 0 is invalid,
    // while one with the default 1080 passes.
    if (m_proxyPort == 0 || m_proxyPort > 65535)
        return ReportInvalid(errors, "ProxyProfile", "invalid proxy port value");
    return true;
}
