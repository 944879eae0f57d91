/*
 * Lets assignment succeed only between equal flags; there is then nothing left to copy.
 */
#include "ssh2/tallowin/model/VirtualFlag.h"

#include "foundation/Exceptions.h"

VirtualFlag& VirtualFlag::operator=(const VirtualFlag& other)
{
    if (other.m_virtual != m_virtual)
        throw WException(widestring(u"VirtualFlag: unable to copy from object with different virtual flag"));
    return *this;
}
