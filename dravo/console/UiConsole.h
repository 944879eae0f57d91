// The output and console interfaces shared by the console object and the console UI classes, the
// records they pass, and MakeSentence.
#pragma once

#include "foundation/TextClasses.h"

#include <cstdint>
#include <map>

// Colour index by character position; an index holds until the next mark. Indices: 0 normal,
// 1 highlight, 2 heading.
using ColourMap = std::map<uint32_t, int32_t>;

struct ColoredText {
    widestring text;
    ColourMap colours;
    bool wrap = false;  // word-wrap to the console width
    int32_t indent = 0; // spaces that start each continuation line of a wrapped text
};

// What the line reader is asked for and fills in.
struct LineRequest {
    widestring result;   // the line read
    bool secret = false; // no echo, no history
    ColoredText prompt;  // only text and colours are used
};

// Message levels.
constexpr int32_t MessageInfo = 0;
constexpr int32_t MessageWarning = 1;
constexpr int32_t MessageError = 2;

namespace ClientLib {

// The message sink, a virtual base of every console object so that all share one.
class UiOutput {
public:
    virtual ~UiOutput() = default;
    virtual void WriteMessage(const widestring& text, int32_t level) = 0;
};

// The interactive console. The defaults work on the standard streams in the ANSI code page:
// Write ignores colours and wrapping; ReadLine writes the prompt and reads one line, false at end
// of input (result untouched). WriteMessage writes the level's prefix ("Warning: ", "ERROR: ")
// with its word in the heading colour, the text and a line feed, wrapped, through Write.
class UiConsole : public virtual UiOutput {
public:
    virtual void Write(const ColoredText& text);
    virtual bool ReadLine(LineRequest& request);
    void WriteMessage(const widestring& text, int32_t level) override;

    void Write(const widestring& text, const ColourMap& colours, bool wrap);
    void Write(const widestring& text, bool wrap, const ColourMap& colours);
    // Reads through ReadLine(LineRequest&); the request's copy of the line is wiped.
    bool ReadLine(widestring& line, bool secret, const ColoredText& prompt);
};

} // namespace ClientLib

// MakeSentence options.
constexpr unsigned SentenceTrimLeft = 1;
constexpr unsigned SentenceTrimRight = 2;
constexpr unsigned SentencePeriod = 4;
constexpr unsigned SentenceAll = 7;

// Trims tab, LF, CR and space at the start (1) and end (2) and appends "." unless the text is
// empty or ends with one (4).
widestring MakeSentence(const widestring& text, unsigned options);
