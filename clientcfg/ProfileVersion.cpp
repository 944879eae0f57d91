/*
 * Parses and orders profile format versions as strings, so long numbers cannot overflow. The
 * constructor strips zeros that carry no value; Compare relies on that when it takes length and
 * character order as numeric order. Kinds are compared before any text.
 */
#include "clientcfg/ProfileVersion.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Sign(int value) { return (value > 0) - (value < 0); }

} // namespace

ProfileVersion::ProfileVersion(std::string_view text)
{
    if (text.empty())
        return;
    if (!IsDigit(text[0])) {
        m_kind = Malformed;
        m_suffix = text;
        return;
    }
    m_kind = Numbered;
    size_t i = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    m_whole = text.substr(0, i);
    const size_t significant = m_whole.find_first_not_of('0');
    m_whole.erase(0, significant == std::string::npos ? m_whole.size() : significant);
    // A dot counts only with a digit after it: "3.x" keeps ".x" as its suffix.
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        const size_t start = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        m_fraction = text.substr(start, i - start);
        // "10" becomes "1"; for "00", npos + 1 is 0 and everything goes, so "3.00" equals "3".
        m_fraction.erase(m_fraction.find_last_not_of('0') + 1);
    }
    m_suffix = text.substr(i);
}

int ProfileVersion::Compare(const ProfileVersion& other) const
{
    if (m_kind != other.m_kind || m_kind == Empty)
        return Sign(static_cast<int>(m_kind) - static_cast<int>(other.m_kind));
    if (m_kind == Numbered) {
        // Without leading zeros the longer number is the larger: "10" beats "9".
        if (m_whole.size() != other.m_whole.size())
            return m_whole.size() < other.m_whole.size() ? -1 : 1;
        if (const int c = m_whole.compare(other.m_whole))
            return Sign(c);
        if (const int c = m_fraction.compare(other.m_fraction))
            return Sign(c);
    }
    return Sign(m_suffix.compare(other.m_suffix));
}
