// Mask matching: the first and last segments are anchored at the ends of the name, the middle
// ones are placed leftmost in what is left between them.
#include "dravo/console/FileMask.h"

namespace {

// Tests names against a pattern that is split once, when it is set, into the literal pieces
// between its stars. Match hands these pieces to MatchSegments, which cuts matched parts off a
// copy of the name and joins them again as the result. The helpers report failure as an empty
// text, so an empty piece has to be stepped over before they are called.
constexpr WCHAR Star = u'*';
constexpr WCHAR Question = u'?';

// Takes its arguments by value because CharLowerBuffW lowers them in place.
bool EqualIgnoringCase(std::u16string a, std::u16string b)
{
    if (a.size() != b.size())
        return false;
    CharLowerBuffW(reinterpret_cast<LPWSTR>(a.data()), static_cast<DWORD>(a.size()));
    CharLowerBuffW(reinterpret_cast<LPWSTR>(b.data()), static_cast<DWORD>(b.size()));
    return a == b;
}

// The segment with its '?' filled from text when the two compare equal; else empty.
widestring MatchSegment(const std::u16string& text, const widestring& segment, bool caseSensitive)
{
    if (text.size() != segment.size())
        return widestring();
    // Only the '?' places take the name's characters; the others keep the pattern's case, so "A?c"
    // against "abc" without regard to case gives "Abc".
    widestring copy(segment);
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i] == Question)
            copy[i] = text[i];
    }
    const bool equal = caseSensitive ? copy == text : EqualIgnoringCase(copy, text);
    return equal ? copy : widestring();
}

// The shortest leading part of text that ends with a match of segment, matched; else empty.
widestring FindSegment(const std::u16string& text, const widestring& segment, bool caseSensitive)
{
    if (text.size() < segment.size())
        return widestring();
    // The result includes the skipped characters, so its length is what the caller must cut off:
    // "ab" in "xxabyy" gives "xxab".
    for (size_t at = 0; at + segment.size() <= text.size(); ++at) {
        widestring slice = MatchSegment(text.substr(at, segment.size()), segment, caseSensitive);
        if (!slice.empty()) {
            widestring found;
            found.assign(text, 0, at);
            found.append(slice);
            return found;
        }
    }
    return widestring();
}

// For "a*b*c" and "a1b2c" the head is "a", the tail "c" and the rest "1b2"; the middle piece then
// takes "1b" and the last star keeps "2". Taking each middle piece as far left as possible leaves
// the most text for those after it, so no choice has to be undone.
widestring MatchSegments(const widestring& name, const std::deque<widestring>& segments, bool caseSensitive)
{
    if (segments.empty())
        return widestring();
    if (segments.size() == 1)
        return MatchSegment(name, segments.front(), caseSensitive);

    std::u16string rest(name);
    widestring head;
    widestring tail;
    const widestring& first = segments.front();
    const widestring& last = segments.back();
    if (rest.size() < first.size())
        return widestring();
    if (!first.empty()) {
        head = MatchSegment(rest.substr(0, first.size()), first, caseSensitive);
        if (head.empty())
            return widestring();
        rest.erase(0, first.size());
    }
    // Measured after the head is cut off, so the two ends cannot share characters: "ab*bc" does
    // not match "abc", where only "c" is left for "bc".
    if (rest.size() < last.size())
        return widestring();
    if (!last.empty()) {
        tail = MatchSegment(rest.substr(rest.size() - last.size()), last, caseSensitive);
        if (tail.empty())
            return widestring();
        rest.erase(rest.size() - last.size());
    }
    widestring middle;
    for (size_t i = 1; i + 1 < segments.size(); ++i) {
        widestring found = FindSegment(rest, segments[i], caseSensitive);
        if (found.empty())
            return widestring();
        middle.append(found);
        rest.erase(0, found.size());
    }
    widestring result(head);
    result.append(middle);
    result.append(rest);
    result.append(tail);
    return result;
}

} // namespace

FileMask::FileMask(const widestring& pattern) { SetPattern(pattern); }

void FileMask::SetPattern(const widestring& pattern)
{
    if (pattern.empty()) {
        m_active = false;
        return;
    }
    m_active = true;
    m_segments = SplitAtStars(pattern);
}

widestring FileMask::Match(const widestring& name, bool caseSensitive) const
{
    if (!m_active)
        return name;
    return MatchSegments(name, m_segments, caseSensitive);
}

// In "a**b" the second star only moves the start on, which gives "a" and "b" with no empty piece
// between them. A lone "*" gives two empty pieces.
std::deque<widestring> FileMask::SplitAtStars(const widestring& pattern)
{
    std::deque<widestring> segments;
    size_t start = 0;
    bool afterStar = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != Star) {
            afterStar = false;
            continue;
        }
        if (!afterStar)
            segments.emplace_back(pattern, start, i - start);
        start = i + 1;
        afterStar = true;
    }
    segments.emplace_back(pattern, start);
    return segments;
}
