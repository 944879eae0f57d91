/*
 * Ties the sections of the settings tree together under one root. Construction applies the
 * defaults, Assign copies another tree's data, and DescribeMembers makes each section reachable by
 * name. Coding is narrower than copying: CodeSections handles the server, algorithms and session
 * sections, so a caller that saves or loads a whole tree has to deal with the domain order, the
 * proxy profiles and the access section separately.
 */
#include "ssh2/tallowin/model/SettingsRoot.h"

#include "ssh2/tallowin/model/RecordCoding.h"

SettingsRoot::SettingsRoot() { SetDefaults(false); }

SettingsRoot::~SettingsRoot() = default;

bool SettingsRoot::Assign(const SettingsRoot& other)
{
    // The copies run to the end before any result is looked at, so one failed list does not keep
    // the later sections from being copied. On false the tree is therefore a mixture and should
    // not be taken as a full copy.
    m_server = other.m_server;
    m_algs = other.m_algs;
    m_session = other.m_session;
    m_domainOrder = other.m_domainOrder;
    m_proxyProfiles = other.m_proxyProfiles;
    m_access = other.m_access;
    // The sections tested are those that report a failed allocation, each through its af_ or
    // CopyFailure(), where 0 means success. A section that gains such a list must be added to this
    // test, or its failure goes unnoticed.
    return m_server.CopyFailure() == 0 && m_domainOrder.af_ == 0 && m_proxyProfiles.af_ == 0 &&
           m_access.CopyFailure() == 0;
}

void SettingsRoot::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"server", &m_server)
                   .SetCaption(u"Server")
                   .SetHelp(u"Settings of the server as a whole: listening bindings, accept delay, version "
                            u"disclosure, logging, console-screen limits and SFTP plug-ins."));
    map.Insert(MemberInfo(u"algs", &m_algs)
                   .SetCaption(u"Algorithms")
                   .SetHelp(u"Which key-exchange, encryption, MAC and compression algorithms the server offers "
                            u"in SSH sessions."));
    map.Insert(MemberInfo(u"session", &m_session)
                   .SetCaption(u"Session")
                   .SetHelp(u"How sessions are established and kept: user authentication, automatic IP "
                            u"blocking, GSSAPI methods, key re-exchange, session time-out."));
    // An empty list is a valid setting: names without a domain are then taken as local.
    map.Insert(MemberInfo(u"domainOrder", &m_domainOrder)
                   .SetCaption(u"Domain order")
                   .SetHelp(u"When a user tries to log in with a username that does not explicitly specify a "
                            u"domain, Pellmar will attempt to look up the username in domains in the order in which "
                            u"domains are listed here. If the domain order list is empty, login usernames must "
                            u"explicitly specify a domain in 'domain\\user' or 'user@domain' format, or the "
                            u"username is assumed to be local."));
    map.Insert(MemberInfo(u"proxyProfiles", &m_proxyProfiles)
                   .SetCaption(u"Proxy profiles")
                   .SetHelp(u"When users use client-to-server tunneling, Pellmar can forward these outbound "
                            u"connections through a proxy. If one or more forwarding destinations must be accessed "
                            u"through a proxy, configure the proxy settings here. Proxy profiles are referenced from "
                            u"within IP and DNS connect rules in Pellmar group and account settings entries."));
    map.Insert(MemberInfo(u"access", &m_access)
                   .SetCaption(u"Access control")
                   .SetHelp(u"Which Windows and virtual users may log in, what they may do, and from which "
                            u"addresses connections are accepted. Left at its defaults, the server accepts "
                            u"connections from all addresses and lets in every Windows account that the local "
                            u"security policy allows to log on locally."));
}

template <class Coder, class Self>
DWORD SettingsRoot::CodeSections(Coder&& coder, Self& self)
{
    // The sections follow one another in this fixed order. Decoding leaves the members not named
    // here as they were, so they keep their earlier contents.
    return coder.Nested(self.m_server, "m_server")
        .Nested(self.m_algs, "m_algs")
        .Nested(self.m_session, "m_session")
        .Result();
}

DWORD SettingsRoot::EncodeSections(EncodeContext& context) const
{
    return CodeSections(RecordEncoder(context, "SettingsRoot"), *this);
}

DWORD SettingsRoot::DecodeSections(DecodeContext& context)
{
    return CodeSections(RecordDecoder(context, "SettingsRoot"), *this);
}
