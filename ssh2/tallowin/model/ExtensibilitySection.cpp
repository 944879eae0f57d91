/*
 * Copies and describes a single text member, the plug-in list; the description attaches no check
 * of the names or separators, so a mistyped list is kept as it stands.
 */
#include "ssh2/tallowin/model/ExtensibilitySection.h"

ExtensibilitySection& ExtensibilitySection::operator=(const ExtensibilitySection& other)
{
    m_sftpPlugins = other.m_sftpPlugins;
    return *this;
}

void ExtensibilitySection::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"sftpPlugins", &m_sftpPlugins, u"")
                   .SetCaption(u"SFTP Plugins")
                   .SetHelp(u"File names of the SFTP plug-in DLLs that the SFTP subsystem loads when an SFTP "
                            u"session starts, separated by a comma or a semicolon. A plug-in normally lies in "
                            u"the SFTP subsystem's own directory and must be readable and executable by every "
                            u"account that uses SFTP."));
}
