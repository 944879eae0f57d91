/*
 * Small helpers built on character searches and on the console's own printing.
 */
#include "sftp/SupportRoutines.h"

#include "dravo/console/MessagePrinting.h"
#include "foundation/TextConversion.h"

namespace {

bool AllIn(const std::string& text, const char* digits)
{
    // Stops at the first foreign character: "0789" is not octal, since the search ends at index 2.
    return text.find_first_not_of(digits) == std::string::npos;
}

} // namespace

ColourMap MakeColorMap(int32_t code)
{
    // The key 0 is the offset where the colour begins.
    return ColourMap{{0, code}};
}

bool HasWildcards(const widestring& text)
{
    return text.find_first_of(u"*?") != widestring::npos;
}

bool IsOctalNumber(const std::string& text)
{
    return AllIn(text, "01234567");
}

bool IsDecimalNumber(const std::string& text)
{
    return AllIn(text, "0123456789");
}

void PrintMessage(const cpstring& text, int32_t level)
{
    widestring wide;
    CodePageToWide(text, wide);
    PrintMessage(wide, level);
}
