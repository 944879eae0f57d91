// The stream defaults of the console interface, the message form and MakeSentence.
#include "dravo/console/UiConsole.h"

#include "foundation/TextConversion.h"
#include "foundation/TextHelpers.h"

#include <cstdio>
#include <string>

namespace ClientLib {

void UiConsole::Write(const ColoredText& text)
{
    const cpstring narrow = ToCodePageString(text.text, GetACP());
    std::fwrite(narrow.data(), 1, narrow.size(), stdout);
    // A prompt has no line feed to push it out, so it is flushed before the read that follows.
    std::fflush(stdout);
}

bool UiConsole::ReadLine(LineRequest& request)
{
    // Written before the end-of-input test, so the prompt appears even when the call then returns
    // false.
    Write(request.prompt);
    std::string line;
    if (std::feof(stdin))
        return false;
    // An int holds EOF apart from the byte 0xFF.
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        line.push_back(static_cast<char>(c));
    // Input that ends in "half" without a line feed still yields that line; the next call returns
    // false. An empty line ended by a line feed is a successful read.
    if (line.empty() && std::feof(stdin))
        return false;
    const cpstring narrow(line.data(), static_cast<DWORD>(line.size()), GetACP());
    CodePageToWide(narrow, request.result);
    // Nothing reads these bytes again, so volatile keeps the compiler from dropping the zero
    // writes.
    volatile char* bytes = line.data();
    for (size_t i = 0; i < line.size(); ++i)
        bytes[i] = 0;
    return true;
}

void UiConsole::WriteMessage(const widestring& text, int32_t level)
{
    ColoredText message;
    if (level == MessageWarning) {
        message.text = u"Warning: ";
        // The word fills positions 0 to 6, so the mark at 7 returns the colon and the text to
        // normal.
        message.colours = {{0, 2}, {7, 0}};
    } else if (level == MessageError) {
        message.text = u"ERROR: ";
        message.colours = {{0, 2}, {5, 0}};
    }
    message.text.append(text);
    message.text.push_back(u'\n');
    message.wrap = true;
    Write(message);
}

void UiConsole::Write(const widestring& text, const ColourMap& colours, bool wrap)
{
    ColoredText coloured;
    coloured.text = text;
    coloured.colours = colours;
    coloured.wrap = wrap;
    // Goes to the virtual overload, so a derived console's own Write receives this text too.
    Write(coloured);
}

void UiConsole::Write(const widestring& text, bool wrap, const ColourMap& colours) { Write(text, colours, wrap); }

bool UiConsole::ReadLine(widestring& line, bool secret, const ColoredText& prompt)
{
    LineRequest request;
    request.secret = secret;
    request.prompt = prompt;
    const bool read = ReadLine(request);
    // Also runs after a failed read.
    WipeAndAssign(line, request.result);
    request.result.Wipe();
    return read;
}

} // namespace ClientLib

widestring MakeSentence(const widestring& text, unsigned options)
{
    std::u16string sentence(text);
    if (options & SentenceTrimLeft)
        sentence = TrimLeft(sentence);
    if (options & SentenceTrimRight)
        sentence = TrimRight(sentence);
    // Tested after trimming, so with all options "done. " stays "done." and a text of blanks, now
    // empty, gains no period.
    if ((options & SentencePeriod) && !sentence.empty() && sentence.back() != u'.')
        sentence.push_back(u'.');
    widestring result;
    result.assign(sentence);
    return result;
}
