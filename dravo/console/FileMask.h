// File-name masks: '*' matches any run of characters (the empty run too), '?' exactly one
// character; every other character matches itself, exactly or without regard to case. No escape,
// no character class, the dot is an ordinary character. Units of 16 bits are characters here.
#pragma once

#include "foundation/TextClasses.h"

#include <deque>

// What the remote operations hold a mask as.
class NameMask {
public:
    virtual ~NameMask() = default;
};

class FileMask : public NameMask {
public:
    // Runs SetPattern; an empty pattern matches every name.
    explicit FileMask(const widestring& pattern);

    // An empty pattern deactivates the mask (segments left alone); any other replaces the segments.
    void SetPattern(const widestring& pattern);
    // The name as matched (the pattern's own characters where it had no '?') when it fits, else an
    // empty text; an inactive mask gives the name itself. An empty name never fits an active mask.
    widestring Match(const widestring& name, bool caseSensitive) const;

    bool IsActive() const { return m_active; }
    const std::deque<widestring>& Segments() const { return m_segments; }

    // The literal pieces between runs of '*', in order: k runs give k + 1 pieces, of which only the
    // first and the last may be empty.
    static std::deque<widestring> SplitAtStars(const widestring& pattern);

private:
    bool m_active = false;
    std::deque<widestring> m_segments;
};
