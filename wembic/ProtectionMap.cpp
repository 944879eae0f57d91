// Protection mark operations.
#include "wembic/ProtectionMap.h"

#include <algorithm>
#include <cstring>

namespace qlr {

// Keeps the marks as one block of bytes, row after row, with a flag telling whether a mark may
// exist. Set raises the flag; clearing single cells does not lower it, only Resize and ClearAll
// do. SetRange and MoveInRow go cell by cell through Set, while ScrollRows moves whole byte rows.
// Before a Resize the map has no cells and Set does nothing.
void ProtectionMap::Resize(int columns, int rows)
{
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    m_rowBytes = size_t(m_columns + 7) / 8;
    m_bits.assign(m_rowBytes * size_t(m_rows), 0);
    m_marked = false;
}

bool ProtectionMap::Get(int x, int y) const
{
    return Inside(x, y) && (m_bits[size_t(y) * m_rowBytes + size_t(x) / 8] >> (x % 8) & 1);
}

void ProtectionMap::Set(int x, int y, bool mark)
{
    if (!Inside(x, y) || (!mark && !m_marked))
        return;
    m_marked = m_marked || mark;
    BYTE& byte = m_bits[size_t(y) * m_rowBytes + size_t(x) / 8];
    byte = BYTE(mark ? byte | (1 << (x % 8)) : byte & ~(1 << (x % 8)));
}

void ProtectionMap::SetRange(int x, int y, long count, bool mark)
{
    if (m_columns == 0 || x < 0 || y < 0 || (!mark && !m_marked))
        return;
    long cell = long(y) * m_columns + x;
    // With 80 columns, 4 cells from (78, 0) are cells 78 to 81: the last two of row 0 and the
    // first two of row 1.
    const long last = std::min(cell + std::max(count, 0L), long(m_columns) * m_rows);
    for (; cell < last; ++cell)
        Set(int(cell % m_columns), int(cell / m_columns), mark);
}

void ProtectionMap::MoveInRow(int y, int from, int to, int count)
{
    if (y < 0 || y >= m_rows || count <= 0 || !m_marked)
        return;
    // All marks are read before the first write, since the ranges may overlap; a source outside
    // the row reads as unmarked and clears its target.
    std::vector<bool> marks(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        marks[size_t(i)] = Get(from + i, y);
    for (int i = 0; i < count; ++i)
        Set(to + i, y, marks[size_t(i)]);
}

void ProtectionMap::ScrollRows(int top, int bottom, int n)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, m_rows - 1);
    if (top > bottom || n == 0 || !m_marked)
        return;
    const int height = bottom - top + 1;
    // A larger `n` clears the whole region. For rows 2 to 5 and n = 1, three rows move up and row
    // 5 is cleared.
    const int shift = std::min(std::abs(n), height);
    BYTE* base = m_bits.data() + size_t(top) * m_rowBytes;
    const size_t kept = size_t(height - shift) * m_rowBytes;
    const size_t cleared = size_t(shift) * m_rowBytes;
    if (n > 0) {
        std::memmove(base, base + cleared, kept);
        std::memset(base + kept, 0, cleared);
    } else {
        std::memmove(base + cleared, base, kept);
        std::memset(base, 0, cleared);
    }
}

} // namespace qlr
