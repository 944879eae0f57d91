// cpstring: narrow text in a Windows code page, and its lead-byte rules.
#include "foundation/TextClasses.h"

cpstring::cpstring(UINT codePage) : m_codePage(codePage) { LoadLeadBytes(); }

cpstring::cpstring(const char* text, DWORD count, UINT codePage) : m_codePage(codePage)
{
    LoadLeadBytes();
    AssignUnits(text, count);
}

cpstring::cpstring(const encstring<char>& source, size_type position, size_type count, UINT codePage)
    : m_codePage(codePage)
{
    LoadLeadBytes();
    assign(source, position, count);
}

void cpstring::LoadLeadBytes()
{
    m_leadBytes.clear();
    CPINFO info;
    if (!GetCPInfo(m_codePage, &info))
        return;
    // Up to six (first, last) ranges; a pair of zeros ends them, a malformed pair is skipped.
    for (unsigned k = 0; k + 1 < MAX_LEADBYTES; k += 2) {
        const unsigned first = info.LeadByte[k];
        const unsigned last = info.LeadByte[k + 1];
        if (first == 0 && last == 0)
            break;
        if (first == 0 || last == 0 || first > last)
            continue;
        for (unsigned byte = first; byte <= last; ++byte)
            m_leadBytes.push_back(static_cast<char>(byte));
    }
}

bool cpstring::IsLeadByte(const char* p) const { return m_leadBytes.find(*p) != std::string::npos; }

unsigned cpstring::TrailUnits(const char* p) const
{
    const char* const first = data();
    const char* const end = first + size();
    if (p < first || p >= end)
        return 0;
    // A run of lead bytes pairs off from its start: p is a trail when the flag is set on reaching it.
    bool trail = false;
    for (const char* q = first; q < p; ++q)
        trail = !trail && IsLeadByte(q);
    return !trail && IsLeadByte(p) ? 1 : 0;
}

unsigned cpstring::TrailUnits(size_type i) const { return i < size() ? TrailUnits(data() + i) : 0; }

bool cpstring::IsTrailUnit(const char* p) const { return p != data() && TrailUnits(p - 1) != 0; }

bool cpstring::IsTrailUnit(size_type i) const { return i != 0 && TrailUnits(i - 1) != 0; }

unsigned cpstring::CharCount() const
{
    unsigned count = 0;
    bool pending = false;
    for (const char& byte : *this) {
        if (pending) {
            pending = false;
            ++count;
        } else if (IsLeadByte(&byte)) {
            pending = true;
        } else {
            ++count;
        }
    }
    return pending ? 0 : count;
}
