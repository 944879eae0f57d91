// Path joining and splitting, and text lists.
#include "foundation/PathText.h"

namespace {

// The join rules on any string type, given whether the seams are separators.
template <class Text>
void AppendJoined(Text& result, const Text& second, bool firstEndsWithSeparator, bool secondStartsWithSeparator,
                  typename Text::value_type separator)
{
    // Drops just one separator: "a/" and "//b" join to "a//b".
    if (firstEndsWithSeparator && secondStartsWithSeparator)
        result.append(second, 1);
    else if (!firstEndsWithSeparator && !secondStartsWithSeparator) {
        result.push_back(separator);
        result.append(second);
    } else
        result.append(second);
}

} // namespace

widestring JoinPath(const widestring& first, const widestring& second, WCHAR separator)
{
    widestring result(first);
    // back() and front() need a non-empty text, and a separator beside an empty part would turn
    // "b" into "/b".
    if (first.empty() || second.empty()) {
        result.append(second);
        return result;
    }
    AppendJoined<std::u16string>(result, second, first.back() == separator, second.front() == separator, separator);
    return result;
}

cpstring JoinPath(const cpstring& first, const cpstring& second, char separator)
{
    cpstring result(GetACP());
    result.append(first);
    if (first.empty() || second.empty()) {
        result.append(second);
        return result;
    }
    const size_t last = first.size() - 1;
    // In code page 932 a double-byte character can end in 0x5C, the backslash's byte; taken for a
    // separator, it would leave the two parts joined without one.
    const bool firstEnds = first[last] == separator && !first.IsTrailUnit(last);
    AppendJoined<std::string>(result, second, firstEnds, second.front() == separator, separator);
    return result;
}

PathParts SplitPath(const widestring& path, WCHAR separator)
{
    size_t end = path.size(); // the path considered is path[0, end)
    for (;;) {
        const size_t at = end == 0 ? std::u16string::npos : path.rfind(separator, end - 1);
        if (at == std::u16string::npos)
            return {widestring(path, 0, end), widestring()};
        // A trailing separator: shorten the path and look again. "/a/b//" shrinks to "/a/b" and
        // splits into "/a" and "b"; "/" stops at position 0 with both sides empty.
        if (at == end - 1 && at != 0) {
            end = at;
            continue;
        }
        return {widestring(path, 0, at), widestring(path, at + 1, end - at - 1)};
    }
}

std::vector<widestring> SplitList(const widestring& text, WCHAR separator)
{
    std::vector<widestring> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(separator, start);
        if (at == std::u16string::npos)
            at = text.size();
        pieces.emplace_back(text, start, at - start);
        // After a trailing separator start equals the size, after an unterminated last piece it is
        // one more; both end the loop. "a,,b," gives "a", "" and "b".
        start = at + 1;
    }
    return pieces;
}

// Not an exact inverse of SplitList: "a" and "" join to "a,", which splits back into "a" alone.
widestring JoinList(const std::vector<widestring>& pieces, WCHAR separator)
{
    widestring result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i != 0)
            result.push_back(separator);
        result.append(pieces[i]);
    }
    return result;
}
