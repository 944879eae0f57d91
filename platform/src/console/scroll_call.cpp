// ScrollConsoleScreenBufferW: the rectangle's cells are moved row span by row span, in an order that
// never reads a cell already overwritten, and only the part of the source left uncovered is filled.
#include "console/console_call.h"

#include <algorithm>
#include <cstring>

using namespace platform::console;

namespace {

// Cells from (left, top) to (right, bottom) inclusive; empty when left > right or top > bottom.
struct Area {
    int left, top, right, bottom;
    bool Empty() const { return left > right || top > bottom; }
};

Area Intersect(const Area& a, const Area& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Area AreaOf(const SMALL_RECT& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

CHAR_INFO* CellAt(ScreenBuffer& buffer, int x, int y) { return &buffer.At(SHORT(x), SHORT(y)); }

// Sets every cell of `target` (in the buffer) to the cell `dx`, `dy` before it had. Rows go from the
// side the move goes to; memmove handles the overlap inside a row and across whole rows.
void MoveCells(ScreenBuffer& buffer, const Area& target, int dx, int dy)
{
    const int width = target.right - target.left + 1;
    if (width == buffer.Size().X) { // whole rows: one contiguous block
        const std::size_t cells = std::size_t(width) * std::size_t(target.bottom - target.top + 1);
        std::memmove(CellAt(buffer, 0, target.top), CellAt(buffer, 0, target.top - dy), cells * sizeof(CHAR_INFO));
        return;
    }
    auto moveRow = [&](int y) {
        std::memmove(CellAt(buffer, target.left, y), CellAt(buffer, target.left - dx, y - dy),
                     std::size_t(width) * sizeof(CHAR_INFO));
    };
    if (dy > 0)
        for (int y = target.bottom; y >= target.top; --y)
            moveRow(y);
    else
        for (int y = target.top; y <= target.bottom; ++y)
            moveRow(y);
}

void FillSpan(ScreenBuffer& buffer, int y, int left, int right, const CHAR_INFO& fill)
{
    if (left <= right)
        std::fill_n(CellAt(buffer, left, y), right - left + 1, fill);
}

// Fills the cells of `area` that are not in `covered`.
void FillUncovered(ScreenBuffer& buffer, const Area& area, const Area& covered, const CHAR_INFO& fill)
{
    for (int y = area.top; y <= area.bottom; ++y) {
        if (covered.Empty() || y < covered.top || y > covered.bottom) {
            FillSpan(buffer, y, area.left, area.right, fill);
            continue;
        }
        FillSpan(buffer, y, area.left, std::min(area.right, covered.left - 1), fill);
        FillSpan(buffer, y, std::max(area.left, covered.right + 1), area.right, fill);
    }
}

} // namespace

BOOL WINAPI ScrollConsoleScreenBufferW(HANDLE hConsoleOutput, const SMALL_RECT* lpScrollRectangle,
                                       const SMALL_RECT* lpClipRectangle, COORD dwDestinationOrigin,
                                       const CHAR_INFO* lpFill)
{
    if (lpScrollRectangle == nullptr || lpFill == nullptr)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        const Area whole{0, 0, buffer.Size().X - 1, buffer.Size().Y - 1};
        const Area source = Intersect(AreaOf(*lpScrollRectangle), whole);
        if (source.Empty())
            return InvalidParameter();
        const Area clip = lpClipRectangle ? Intersect(AreaOf(*lpClipRectangle), whole) : whole;
        // The destination origin takes the place of the source's top-left cell inside the buffer.
        const int dx = dwDestinationOrigin.X - source.left, dy = dwDestinationOrigin.Y - source.top;
        const Area target = Intersect({source.left + dx, source.top + dy, source.right + dx, source.bottom + dy}, clip);
        if (!target.Empty())
            MoveCells(buffer, target, dx, dy);
        FillUncovered(buffer, Intersect(source, clip), target, *lpFill);
        Touched(console, buffer);
        return TRUE;
    });
}
