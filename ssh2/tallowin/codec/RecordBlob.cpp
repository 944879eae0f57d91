/*
 * Lets a record coder fill a scratch buffer and passes the committed bytes to the attached
 * transformation.
 */
#include "ssh2/tallowin/codec/RecordBlob.h"

namespace CfgEncDec {

BYTE* FilterEncodeContext::Reserve(DWORD n)
{
    if (m_scratch.size() < n)
        m_scratch.CleanGrow(n);
    return m_scratch.data();
}

void FilterEncodeContext::Commit(DWORD n)
{
    if (n != 0)
        m_attachment->Put(m_scratch.data(), n);
}

} // namespace CfgEncDec
