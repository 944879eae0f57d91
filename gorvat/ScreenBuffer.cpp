// ScreenBuffer: resizing and the rectangle writes.
#include "gorvat/ScreenBuffer.h"

#include "gorvat/XolErrors.h"

#include <algorithm>

namespace xol {

// Keeps the cells in one array, row after row, and writes rectangles into it. Resize fills a new
// array and swaps it in last, so a refused size or a failed allocation leaves the old grid in
// place. The write, fill and move methods share ForEachCell, which picks the indices to store;
// their lambdas supply the cell, and the move also cuts rows to what its source holds.
void ScreenBuffer::Resize(std::uint32_t columns, std::uint32_t rows)
{
    if (columns > kMaxScreenDimension || rows > kMaxScreenDimension ||
        std::uint64_t(columns) * rows > kMaxScreenCells)
        throw XolScreenSizeError(columns, rows);
    std::vector<CHAR_INFO> cells(std::size_t(columns) * rows, kBlankCell);
    const std::uint32_t keptColumns = std::min(columns, m_width);
    const std::uint32_t keptRows = std::min(rows, m_height);
    // Row starts shift with the width, so rows are copied singly: from 80 to 100 columns, row 1
    // moves from index 80 to 100.
    for (std::uint32_t y = 0; y < keptRows; ++y)
        std::copy_n(m_cells.begin() + std::ptrdiff_t(std::size_t(y) * m_width), keptColumns,
                    cells.begin() + std::ptrdiff_t(std::size_t(y) * columns));
    m_cells.swap(cells);
    m_width = columns;
    m_height = rows;
}

namespace {

// The next index at or above i that no later row has stored yet (path halving).
std::uint32_t NextFree(std::vector<std::uint32_t>& next, std::uint32_t i)
{
    // An index that points to itself is free. The links lead upwards, and shortening them on the
    // way keeps later searches quick.
    while (next[i] != i) {
        next[i] = next[next[i]];
        i = next[i];
    }
    return i;
}

// Every column the grid has room for.
std::uint64_t AllColumns(std::uint64_t, std::uint64_t available) { return available; }

} // namespace

template <class RowLength, class Store>
void ScreenBuffer::ForEachCell(WORD left, WORD top, WORD width, WORD height, RowLength rowLength, Store store) const
{
    const std::uint64_t count = m_cells.size();
    std::uint64_t rows = 0; // the rows that start inside the grid
    // An empty grid gets no rows here, and the subtraction in length() below cannot wrap because
    // counted rows start inside the grid.
    while (rows < height && (top + rows) * m_width + left < count)
        ++rows;
    auto rowStart = [&](std::uint64_t r) { return (top + r) * m_width + left; };
    auto length = [&](std::uint64_t r) { return rowLength(r, std::min<std::uint64_t>(width, count - rowStart(r))); };
    if (width <= m_width) { // the rows do not overlap: each index is reached once
        for (std::uint64_t r = 0; r < rows; ++r)
            for (std::uint64_t c = 0, n = length(r); c < n; ++c)
                store(std::size_t(rowStart(r) + c), std::size_t(r * width + c));
        return;
    }
    // The extra entry at index count is never stored, so it ends a search that finds no free cell.
    std::vector<std::uint32_t> next(std::size_t(count) + 1);
    for (std::uint32_t i = 0; i <= count; ++i)
        next[i] = i;
    // Going from the last row up lets the later row claim an index first. With a 4 by 2 grid and a
    // rectangle 6 wide and 2 high at 0, 0, row 1 stores 4 to 7; row 0 then stores 0 to 3 and skips
    // its overflow at 4 and 5.
    for (std::uint64_t r = rows; r-- > 0;) {
        const std::uint64_t start = rowStart(r), end = start + length(r);
        for (std::uint32_t i = NextFree(next, std::uint32_t(start)); i < end; i = NextFree(next, i)) {
            store(std::size_t(i), std::size_t(r * width + (i - start)));
            next[i] = i + 1;
        }
    }
}

void ScreenBuffer::WriteScreenCells(WORD left, WORD top, WORD width, WORD height, const CHAR_INFO* cells)
{
    ForEachCell(left, top, width, height, AllColumns,
                [&](std::size_t index, std::size_t from) { m_cells[index] = cells[from]; });
}

void ScreenBuffer::FillScreenCells(WORD left, WORD top, WORD width, WORD height, CHAR_INFO cell)
{
    ForEachCell(left, top, width, height, AllColumns, [&](std::size_t index, std::size_t) { m_cells[index] = cell; });
}

void ScreenBuffer::MoveScreenCells(const ScreenBuffer& source, WORD dx, WORD dy, WORD sx, WORD sy, WORD width,
                                 WORD height)
{
    const std::uint64_t sourceCount = source.m_cells.size();
    // A row's source indices rise with its columns, so it copies a leading run of them.
    auto inSource = [&](std::uint64_t r, std::uint64_t available) {
        const std::uint64_t first = (sy + r) * source.m_width + sx;
        // A row that starts beyond the source copies nothing; testing first also keeps the
        // subtraction from wrapping.
        return first < sourceCount ? std::min(available, sourceCount - first) : 0;
    };
    ForEachCell(dx, dy, width, height, inSource, [&](std::size_t index, std::size_t from) {
        // Undoes r * width + c. A zero width cannot divide here, because its rows have length 0
        // and store nothing.
        const std::uint64_t r = from / width, c = from % width;
        m_cells[index] = source.m_cells[std::size_t((sy + r) * source.m_width + sx + c)];
    });
}

} // namespace xol
