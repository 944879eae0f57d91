// Wiping holders of narrow texts.
#include "foundation/SecureStringHolder.h"

SecureStringHolder::SecureStringHolder(bool wipe) : m_text(new utf8string), m_owns(true), m_wipe(wipe) {}

SecureStringHolder::~SecureStringHolder()
{
    // Wiping comes before the delete, and also for a text not owned, which must therefore outlive
    // the holder.
    if (m_wipe)
        m_text->Wipe();
    if (m_owns)
        delete m_text;
}

SecureCpStringHolder::~SecureCpStringHolder()
{
    if (m_wipe)
        m_text->Wipe();
    if (m_owns)
        delete m_text;
}
