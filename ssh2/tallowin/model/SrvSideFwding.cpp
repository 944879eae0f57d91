/*
 * Joins the two directions of server-side forwarding into one settings node. Each list is
 * described as a page of its own, and copy construction goes through the assignment operator, so
 * both ways of copying treat the lists alike.
 */
#include "ssh2/tallowin/model/SrvSideFwding.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

SrvSideFwding::SrvSideFwding(const SrvSideFwding& other) : MemberMapEvaluator(other)
{
    *this = other;
}

SrvSideFwding::~SrvSideFwding() = default;

SrvSideFwding& SrvSideFwding::operator=(const SrvSideFwding& other)
{
    m_c2s = other.m_c2s;
    m_s2c = other.m_s2c;
    return *this;
}

void SrvSideFwding::DescribeMembers(MemberMap& map)
{
    map.Insert(OwnPagePart(u"c2s", &m_c2s, u"Client-2-server",
                           u"Defines port forwarding rules for connections established in the direction from the "
                           u"SSH client to the server."));
    map.Insert(OwnPagePart(u"s2c", &m_s2c, u"Server-2-client",
                           u"Defines port forwarding rules for connections established in the direction from the "
                           u"SSH server to the client."));
}
