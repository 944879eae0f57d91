/*
 * Keeps the address and port of a binding, describes them as its sort and unique key, and decides
 * how bindings are ordered and when two of them clash. The numeric address is authoritative, and
 * OnMembersChanged derives the dotted text from it, so code that sets m_interface directly has to
 * call that method too.
 */
#include "ssh2/tallowin/model/Binding.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"

Binding::Binding()
{
    // The field initializer leaves the port at 0; the defaults given in DescribeMembers are
    // interface 0 and port 22.
    SetDefaults(false);
    OnMembersChanged();
}

Binding::Binding(const Binding& other)
    : MemberMapEvaluator(other), m_interface(other.m_interface), m_interfaceText(other.m_interfaceText),
      m_port(other.m_port)
{
}

Binding::~Binding() = default;

Binding& Binding::operator=(const Binding& other)
{
    m_interface = other.m_interface;
    m_interfaceText = other.m_interfaceText;
    m_port = other.m_port;
    return *this;
}

void Binding::DescribeMembers(MemberMap& map)
{
    map.Insert(SortAndUniqueKey(
        IpAddressMember(u"interface", &m_interface, 0)
            .SetCaption(u"Listening interface")
            .SetHelp(u"The local address to listen on: 0.0.0.0 (advised) for all interfaces, an adapter's own "
                     u"address for that adapter only, 127.0.0.1 for connections from the same host only.")));
    map.Insert(SortAndUniqueKey(WithRange(MemberInfo(u"port", &m_port, 22)
                                              .SetCaption(u"Listening port")
                                              .SetHelp(u"The TCP port to listen on. Clients must name any port "
                                                       u"other than the standard 22 explicitly."),
                                          1, 65535)));
}

void Binding::OnMembersChanged()
{
    m_interfaceText = FormatIpAddress(m_interface);
}

namespace {
// Compares instead of subtracting, since an unsigned difference wraps: 10 - 20 would come out as a
// large positive number.
int CompareUnsigned(DWORD a, DWORD b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

int Binding::CompareSortOrder(const Binding& first, const Binding& second)
{
    const int byInterface = CompareUnsigned(first.m_interface, second.m_interface);
    return byInterface != 0 ? byInterface : CompareUnsigned(first.m_port, second.m_port);
}

bool Binding::IsDistinctFrom(const Binding& first, const Binding& second)
{
    if (first.m_port != second.m_port)
        return true;
    return first.m_interface != second.m_interface && first.m_interface != 0 && second.m_interface != 0;
}

DWORD Binding::Encode(EncodeContext& context) const
{
    return RecordEncoder(context, "Binding").Word32(m_interface, "m_interface").Word32(m_port, "m_port").Result();
}

DWORD Binding::Decode(DecodeContext& context)
{
    const DWORD read =
        RecordDecoder(context, "Binding").Word32(m_interface, "m_interface").Word32(m_port, "m_port").Result();
    // Also runs after a failed read, so the text agrees with whatever address is now held.
    OnMembersChanged();
    return read;
}
