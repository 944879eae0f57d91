// The tab stops: at most kMaxStops columns in ascending order, never column 0. Every operation is
// bounded by the list's size, so wide screens and a tab width of 0 cannot overflow or loop.
#pragma once

#include <windows.h>

#include <vector>

namespace qlr {

class TabStops {
public:
    static constexpr size_t kMaxStops = 256;

    // Stops at every multiple of `width` (none for a width below 1) below `columns`.
    void Reset(int width, int columns);
    void Clear() { m_stops.clear(); }
    // Adds a stop unless the column is 0, already a stop, or the list is full.
    void Set(int column);
    void Remove(int column);
    // Drops stops at or beyond `columns`; then continues the multiples of `width` after the last.
    void Fit(int width, int columns);

    // The nearest stop right of `column`, or -1.
    int Next(int column) const;
    // The n-th stop right of `column` (the last when fewer follow), or -1 when none follows.
    int NextNth(int column, int n) const;
    // The n-th stop left of `column`, or 0 when fewer lie left.
    int PreviousNth(int column, int n) const;
    const std::vector<USHORT>& Stops() const { return m_stops; }

private:
    std::vector<USHORT> m_stops;
};

} // namespace qlr
