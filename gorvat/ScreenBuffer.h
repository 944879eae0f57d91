// ScreenBuffer: a grid of console cells stored row by row, cell (x, y) at y * width + x, and the
// rectangle writes of the working screen. Coordinates are 16-bit; every index is computed in 64
// bits, and a cell whose index falls beyond the grid is dropped (a column past the right edge
// lands on the following row, rows past the bottom are lost).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace xol {

// The largest column or row count the console takes.
constexpr std::uint32_t kMaxScreenDimension = 32766;
// The most cells one screen holds (16 MiB of cells): a peer's resize of a few bytes cannot make the
// viewer allocate gigabytes. It leaves room for 9999 rows of 419 columns.
constexpr std::uint64_t kMaxScreenCells = std::uint64_t(1) << 22;

// Space in light grey on black.
constexpr CHAR_INFO kBlankCell = {{u' '}, 0x0007};

class ScreenBuffer {
public:
    ScreenBuffer() = default;
    // Raises XolScreenSizeError beyond kMaxScreenDimension or kMaxScreenCells.
    ScreenBuffer(std::uint32_t columns, std::uint32_t rows) { Resize(columns, rows); }

    // The top-left block common to the old and the new size is kept, the rest is blank. Raises
    // XolScreenSizeError beyond kMaxScreenDimension or kMaxScreenCells (the buffer stays as it was).
    void Resize(std::uint32_t columns, std::uint32_t rows);
    void Assign(const ScreenBuffer& other) { *this = other; }

    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    const std::vector<CHAR_INFO>& Cells() const { return m_cells; }
    // The cell at (x, y); the caller keeps inside the grid.
    const CHAR_INFO& At(std::uint32_t x, std::uint32_t y) const { return m_cells[std::size_t(y) * m_width + x]; }

    // Stores `cells` (width * height of them, row by row) at left, top.
    void WriteScreenCells(WORD left, WORD top, WORD width, WORD height, const CHAR_INFO* cells);
    void FillScreenCells(WORD left, WORD top, WORD width, WORD height, CHAR_INFO cell);
    // Copies the rectangle at sx, sy of `source` to dx, dy of this grid; a cell is copied only when
    // both its indices are inside their grids.
    void MoveScreenCells(const ScreenBuffer& source, WORD dx, WORD dy, WORD sx, WORD sy, WORD width, WORD height);

private:
    // Stores, for each cell of the rectangle whose index is in the grid, what the rectangle's rows
    // written one after another in order would leave there: store(index, r * width + c) once per
    // index. A row stores only its first rowLength(r, n) of the n columns the grid has room for.
    // Rows wider than the grid overlap (a later row overwrites an earlier one's overflow); each
    // index is then stored only by the last row reaching it, so the work stays within the grid's
    // size and the rectangle's height instead of width times height.
    template <class RowLength, class Store>
    void ForEachCell(WORD left, WORD top, WORD width, WORD height, RowLength rowLength, Store store) const;

    std::vector<CHAR_INFO> m_cells; // m_width * m_height cells
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
};

} // namespace xol
