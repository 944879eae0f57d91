// ScreenBuffer: resizing and the rectangle writes.
#include "gorvat/ScreenBuffer.h"

#include "gorvat/XolErrors.h"

#include <algorithm>

namespace xol {

void ScreenBuffer::Resize(std::uint32_t columns, std::uint32_t rows)
{
    if (columns > kMaxScreenDimension || rows > kMaxScreenDimension ||
        std::uint64_t(columns) * rows > kMaxScreenCells)
        throw XolScreenSizeError(columns, rows);
    std::vector<CHAR_INFO> cells(std::size_t(columns) * rows, kBlankCell);
    const std::uint32_t keptColumns = std::min(columns, m_width);
    const std::uint32_t keptRows = std::min(rows, m_height);
    for (std::uint32_t y = 0; y < keptRows; ++y)
        std::copy_n(m_cells.begin() + std::ptrdiff_t(std::size_t(y) * m_width), keptColumns,
                    cells.begin() + std::ptrdiff_t(std::size_t(y) * columns));
    m_cells.swap(cells);
    m_width = columns;
    m_height = rows;
}

template <class Store>
void ScreenBuffer::ForEachCell(WORD left, WORD top, WORD width, WORD height, Store store) const
{
    const std::uint64_t count = m_cells.size();
    for (std::uint64_t r = 0; r < height; ++r) {
        const std::uint64_t rowStart = (top + r) * m_width + left;
        if (rowStart >= count)
            return;
        for (std::uint64_t c = 0; c < width && rowStart + c < count; ++c)
            store(std::size_t(rowStart + c), std::size_t(r * width + c));
    }
}

void ScreenBuffer::WriteCells(WORD left, WORD top, WORD width, WORD height, const CHAR_INFO* cells)
{
    ForEachCell(left, top, width, height, [&](std::size_t index, std::size_t from) { m_cells[index] = cells[from]; });
}

void ScreenBuffer::FillCells(WORD left, WORD top, WORD width, WORD height, CHAR_INFO cell)
{
    ForEachCell(left, top, width, height, [&](std::size_t index, std::size_t) { m_cells[index] = cell; });
}

void ScreenBuffer::MoveCellsFrom(const ScreenBuffer& source, WORD dx, WORD dy, WORD sx, WORD sy, WORD width,
                                 WORD height)
{
    const std::uint64_t sourceCount = source.m_cells.size();
    ForEachCell(dx, dy, width, height, [&](std::size_t index, std::size_t from) {
        const std::uint64_t r = from / width, c = from % width;
        const std::uint64_t sourceIndex = (sy + r) * source.m_width + sx + c;
        if (sourceIndex < sourceCount)
            m_cells[index] = source.m_cells[std::size_t(sourceIndex)];
    });
}

} // namespace xol
