// ScrollConsoleScreenBufferW: the rectangle's cells are moved row span by row span, in an order that
// never reads a cell already overwritten, and only the part of the source left uncovered is filled.
// A vertical scroll of whole rows rotates the buffer's table of rows instead, where the rows that
// come round are all filled afterwards.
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
// side the move goes to; memmove handles the overlap inside a row.
void MoveCells(ScreenBuffer& buffer, const Area& target, int dx, int dy)
{
    const int width = target.right - target.left + 1;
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

// `count` cells from `cells` set to `fill`: the first one, then copies of those already set.
void FillSpan(CHAR_INFO* cells, std::size_t count, const CHAR_INFO& fill)
{
    cells[0] = fill;
    for (std::size_t done = 1; done < count; done *= 2)
        std::memcpy(cells + done, cells, std::min(done, count - done) * sizeof(CHAR_INFO));
}

void FillArea(ScreenBuffer& buffer, const Area& area, const CHAR_INFO& fill)
{
    if (area.Empty())
        return;
    for (int y = area.top; y <= area.bottom; ++y)
        FillSpan(CellAt(buffer, area.left, y), std::size_t(area.right - area.left + 1), fill);
}

// Fills the cells of `area` that are not in `covered`: the rows above and below their common part,
// then the spans left and right of it.
void FillUncovered(ScreenBuffer& buffer, const Area& area, const Area& covered, const CHAR_INFO& fill)
{
    const Area common = Intersect(area, covered);
    if (common.Empty()) {
        FillArea(buffer, area, fill);
        return;
    }
    FillArea(buffer, {area.left, area.top, area.right, common.top - 1}, fill);
    FillArea(buffer, {area.left, common.bottom + 1, area.right, area.bottom}, fill);
    FillArea(buffer, {area.left, common.top, common.left - 1, common.bottom}, fill);
    FillArea(buffer, {common.right + 1, common.top, area.right, common.bottom}, fill);
}

// The band of rows whose rotation by -dy gives every cell of `target` the cell dy rows away and
// leaves the others of the band to the fill of `filled`: false when there is none (a move that is
// not vertical, or not of whole rows).
bool RotatedBand(const Area& whole, const Area& target, const Area& filled, int dx, int dy, Area& band)
{
    const auto wide = [&](const Area& a) { return a.left == whole.left && a.right == whole.right; };
    if (dx != 0 || dy == 0 || target.Empty() || filled.Empty() || !wide(target) || !wide(filled))
        return false;
    band = {whole.left, std::min(target.top, filled.top), whole.right, std::max(target.bottom, filled.bottom)};
    const bool sourcesInside = target.top - dy >= band.top && target.bottom - dy <= band.bottom;
    const bool restFilled = (band.top == target.top || (band.top >= filled.top && target.top - 1 <= filled.bottom))
                         && (band.bottom == target.bottom || (target.bottom + 1 >= filled.top && band.bottom <= filled.bottom));
    return sourcesInside && restFilled;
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
        const Area filled = Intersect(source, clip);
        Area band{};
        if (RotatedBand(whole, target, filled, dx, dy, band)) {
            const int rows = band.bottom - band.top + 1;
            buffer.RotateRows(SHORT(band.top), SHORT(band.bottom), SHORT(dy < 0 ? -dy : rows - dy));
        } else if (!target.Empty()) {
            MoveCells(buffer, target, dx, dy);
        }
        FillUncovered(buffer, filled, target, *lpFill);
        Touched(console, buffer);
        return TRUE;
    });
}
