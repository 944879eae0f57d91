// Tab stop list operations.
#include "wembic/TabStops.h"

#include <algorithm>

namespace qlr {

// Keeps the tab stops in one sorted vector without duplicates, which lets the lookups use binary
// search and lets trimming work from the back. Filling, editing and searching all rely on that
// order, and a reset is a clear followed by the same fit that serves a changed screen width.
void TabStops::Reset(int width, int columns)
{
    m_stops.clear();
    Fit(width, columns);
}

void TabStops::Set(int column)
{
    if (column <= 0 || column > 0xFFFF || m_stops.size() >= kMaxStops)
        return;
    const auto at = std::lower_bound(m_stops.begin(), m_stops.end(), USHORT(column));
    if (at == m_stops.end() || *at != column)
        m_stops.insert(at, USHORT(column));
}

void TabStops::Remove(int column)
{
    const auto at = std::find(m_stops.begin(), m_stops.end(), column);
    if (at != m_stops.end())
        m_stops.erase(at);
}

void TabStops::Fit(int width, int columns)
{
    while (!m_stops.empty() && m_stops.back() >= columns)
        m_stops.pop_back();
    if (width < 1)
        return;
    // Continues on the grid of width, not from the last stop: with width 8 and a last stop at 13,
    // the next is 16.
    int next = m_stops.empty() ? width : (m_stops.back() / width + 1) * width;
    for (; next < columns && m_stops.size() < kMaxStops; next += width)
        m_stops.push_back(USHORT(next));
}

int TabStops::Next(int column) const { return NextNth(column, 1); }

int TabStops::NextNth(int column, int n) const
{
    // A stop at the column itself is skipped. With stops 8, 16, 24, column 8 and n 5, two remain
    // and 24 is returned.
    const auto first = std::upper_bound(m_stops.begin(), m_stops.end(), column);
    if (first == m_stops.end() || n <= 0)
        return -1;
    const size_t left = size_t(m_stops.end() - first);
    return *(first + std::min<size_t>(size_t(n), left) - 1);
}

int TabStops::PreviousNth(int column, int n) const
{
    const auto after = std::lower_bound(m_stops.begin(), m_stops.end(), column);
    const size_t before = size_t(after - m_stops.begin());
    if (n <= 0)
        return column;
    if (size_t(n) > before)
        return 0;
    return *(after - n);
}

} // namespace qlr
