/*
 * Copies the three console limits and describes each with a default and an allowed range. The
 * constructor calls SetDefaults(), because the zeros in the member initialisers lie below the
 * lower bounds of all three ranges.
 */
#include "ssh2/tallowin/model/GorvatSection.h"

#include "ssh2/tallowin/model/MemberDescription.h"

// A limit added to the class needs a line here too, or an assignment leaves the target's old value
// in place.
GorvatSection& GorvatSection::operator=(const GorvatSection& other)
{
    m_maxBufWidth = other.m_maxBufWidth;
    m_maxBufHeight = other.m_maxBufHeight;
    m_refreshDelay = other.m_refreshDelay;
    return *this;
}

void GorvatSection::DescribeMembers(MemberMap& map)
{
    // In each entry the default has to lie within the range given to WithRange(); here 100 lies
    // between 40 and 9999.
    map.Insert(WithRange(MemberInfo(u"maxBufWidth", &m_maxBufWidth, 100)
                             .SetCaption(u"Max Gorvat Buffer Width")
                             .SetHelp(u"The widest console-screen buffer, in columns, that a client may set. "
                                      u"Very wide buffers load the server."),
                         40, 9999));
    map.Insert(WithRange(MemberInfo(u"maxBufHeight", &m_maxBufHeight, 500)
                             .SetCaption(u"Max Gorvat Buffer Height")
                             .SetHelp(u"The tallest console-screen buffer, in rows, that a client may set. "
                                      u"Very tall buffers load the server."),
                         10, 99999));
    map.Insert(WithRange(MemberInfo(u"refreshDelay", &m_refreshDelay, 50)
                             .SetCaption(u"Min Gorvat Refresh Delay")
                             .SetHelp(u"The shortest interval, in milliseconds, at which the console-screen "
                                      u"buffer is checked for changes. Very short intervals load the server."),
                         30, 5000));
}
