/*
 * Describes, copies, codes and checks what a connect rule does with an attempt that matches it.
 * The defaults refuse the attempt and name no other target: an empty host and port 0 each leave
 * the client's own choice in place, independently of one another. Copying, description and coding
 * treat the four settings in the same order. The description adjustment affects only how the
 * members are presented and is neither copied nor coded.
 */
#include "ssh2/tallowin/model/ConnectInstructions.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/OfferedValues.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RecordCopy.h"

// The virtual AllocFailure base starts from its default here, and the assignment then brings over
// the failure word with the members.
ConnectInstructions::ConnectInstructions(const ConnectInstructions& other) : MemberMapEvaluator(other)
{
    *this = other;
}

ConnectInstructions::~ConnectInstructions() = default;

ConnectInstructions& ConnectInstructions::operator=(const ConnectInstructions& other)
{
    // The description adjustment is left out because it belongs to the rule variant that owns the
    // target object; copying it would present these members in the way of the source's variant.
    RecordCopy(*this, other)
        .Value(m_allowConnect, other.m_allowConnect)
        .Buffer(m_targetHost, other.m_targetHost)
        .Value(m_targetPort, other.m_targetPort)
        .Buffer(m_proxyProfile, other.m_proxyProfile);
    return *this;
}

void ConnectInstructions::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"allowConnect", &m_allowConnect, false)
                   .SetCaption(u"Allow connect")
                   .SetHelp(u"Whether connection attempts that match the rule are allowed. A refused attempt is "
                            u"rejected; an allowed one is carried out as the other instructions say."));
    map.Insert(MemberInfo(u"targetHost", &m_targetHost, DuDarString(), 65001)
                   .SetCaption(u"Target host")
                   .SetHelp(u"When not empty, the host connected to instead of the one the client asked for."));
    // The range starts at 0, not 1, because 0 is the value for keeping the port the client asked
    // for.
    map.Insert(WithRange(MemberInfo(u"targetPort", &m_targetPort, DWORD{0})
                             .SetCaption(u"Target port")
                             .SetHelp(u"When not 0, the port connected to instead of the one the client asked for."),
                         0, 65535));
    map.Insert(MemberInfo(u"proxyProfile", &m_proxyProfile, DuDarString(), 65001)
                   .SetCaption(u"Proxy profile")
                   .SetHelp(u"The name of the configured proxy profile to use."));
    // Applied last, when all four members are in the map for it to work on.
    m_descriptionAdjustment.ApplyTo(map);
}

void ConnectInstructions::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    // Only proxyProfile is named for offered values; the other members have no such list here.
    ProcessWithOfferedValues(*this, u"proxyProfile", instruction, root);
}

// One body serves both directions, with Self const for encoding, so the order read cannot drift
// from the order written.
template <class Coder, class Self>
DWORD ConnectInstructions::Code(Coder&& coder, Self& self)
{
    return coder.Boolean(self.m_allowConnect, "m_allowConnect")
        .String(self.m_targetHost, "m_targetHost")
        .Word32(self.m_targetPort, "m_targetPort")
        .String(self.m_proxyProfile, "m_proxyProfile")
        .Result();
}

DWORD ConnectInstructions::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "ConnectInstructions"), *this);
}

DWORD ConnectInstructions::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "ConnectInstructions"), *this);
}

bool ConnectInstructions::IsValid(ErrorInfo& errors) const
{
    // Port 65535 passes without touching errors; 65536 goes to ReportInvalid, whose result is
    // returned. Decode does not run this check itself.
    return m_targetPort <= 65535 || ReportInvalid(errors, "ConnectInstructions", "invalid target port value");
}
