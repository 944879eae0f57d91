// One mark per screen cell, set for cells written in protected mode; rows padded to whole bytes
// (bit x mod 8 of byte x / 8). Every access is clipped to the map, so no count can overrun it.
// Until a mark is set, clearing and moving marks has nothing to do and returns at once.
#pragma once

#include <windows.h>

#include <vector>

namespace qlr {

class ProtectionMap {
public:
    void Resize(int columns, int rows);
    void ClearAll()
    {
        std::fill(m_bits.begin(), m_bits.end(), BYTE(0));
        m_marked = false;
    }

    bool Get(int x, int y) const;
    void Set(int x, int y, bool mark);
    // `count` cells from (x, y), row after row.
    void SetRange(int x, int y, long count, bool mark);
    // Within row y, `count` cells from column `from` to column `to` (cells leaving the row are lost).
    void MoveInRow(int y, int from, int to, int count);
    // Rows top..bottom move up (n > 0) or down (n < 0) by |n|; uncovered rows have no marks.
    void ScrollRows(int top, int bottom, int n);

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_columns && y < m_rows; }

    int m_columns = 0;
    int m_rows = 0;
    size_t m_rowBytes = 0;
    std::vector<BYTE> m_bits;
    bool m_marked = false; // a mark may be set
};

} // namespace qlr
