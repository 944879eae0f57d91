/*
 * Holds the server-wide settings as one record that can be described, copied, written and read
 * back. DescribeMembers ties the members to their names, captions and help texts, while Encode and
 * Decode both run through the one Code template, so the written and the read layout cannot drift
 * apart. The members are spelled out separately in operator=, DescribeMembers and Code, so a new
 * setting has to be added to each of them.
 */
#include "ssh2/tallowin/model/ServerSection.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"

ServerSection::ServerSection()
{
    // The flag is set before the reset so that the list already carries it when its defaults are
    // put in place.
    m_bindings.m_hasDefaultEntry = true;
    m_bindings.ResetToDefaults();
    SetDefaults(false);
}

ServerSection::~ServerSection() = default;

ServerSection& ServerSection::operator=(const ServerSection& other)
{
    // A failed list copy does not stop the assignment: the other members are still copied, and the
    // caller has to ask CopyFailure() afterwards.
    m_bindings = other.m_bindings;
    m_acceptDelayMs = other.m_acceptDelayMs;
    m_omitVersion = other.m_omitVersion;
    m_logging = other.m_logging;
    m_gorvat = other.m_gorvat;
    m_ext = other.m_ext;
    return *this;
}

void ServerSection::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"bindings", &m_bindings)
                   .SetCaption(u"Bindings")
                   .SetHelp(u"Network interfaces and ports on which Pellmar will accept connections. Default "
                            u"settings do not need to be altered unless you wish Pellmar to accept connections "
                            u"on a port other than the well-known SSH port (22), or if you wish Pellmar to accept "
                            u"connections on multiple ports.")
                   .UpdateInlineFlag());
    // The range starts at 1, so the 0 that the member holds before the defaults are applied is not
    // a valid setting.
    map.Insert(WithRange(MemberInfo(u"acceptDelayMs", &m_acceptDelayMs, 200)
                             .SetCaption(u"Accept delay (ms)")
                             .SetHelp(u"Milliseconds to wait between accepting two new client connections, "
                                      u"against denial-of-service floods. A lower value serves networks where "
                                      u"many clients connect at the same moment."),
                         1, 9999));
    map.Insert(MemberInfo(u"omitVersion", &m_omitVersion, false)
                   .SetCaption(u"Omit server version")
                   .SetHelp(u"Leave the full server version out of the identification sent in the SSH handshake "
                            u"and introduce the server by the product name alone."));
    map.InsertSeparator();
    map.Insert(MemberInfo(u"logging", &m_logging)
                   .SetCaption(u"Logging")
                   .SetHelp(u"How and where the server records messages about its state, sessions and users' "
                            u"activities."));
    map.Insert(MemberInfo(u"gorvat", &m_gorvat).SetCaption(u"Gorvat Settings").UpdateInlineFlag());
    map.Insert(MemberInfo(u"ext", &m_ext).SetCaption(u"Extensibility").UpdateInlineFlag());
}

// Self is const ServerSection when encoding and ServerSection when decoding, which lets one member
// list serve both directions.
template <class Coder, class Self>
DWORD ServerSection::Code(Coder&& coder, Self& self)
{
    // The order of the calls is the record layout, so moving or inserting one changes how existing
    // data is read. The m_gorvat limits and the m_ext text go straight into this record, not into
    // nested records as the bindings and the logging do.
    return coder.Nested(self.m_bindings, "m_bindings")
        .Word32(self.m_acceptDelayMs, "m_acceptDelayMs")
        .Boolean(self.m_omitVersion, "m_omitVersion")
        .Nested(self.m_logging, "m_logging")
        .Word32(self.m_gorvat.m_maxBufWidth, "m_maxBufWidth")
        .Word32(self.m_gorvat.m_maxBufHeight, "m_maxBufHeight")
        .Word32(self.m_gorvat.m_refreshDelay, "m_refreshDelay")
        .WideString(self.m_ext.m_sftpPlugins, "m_sftpPlugins")
        .Result();
}

DWORD ServerSection::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "ServerSection"), *this);
}

DWORD ServerSection::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "ServerSection"), *this);
}
