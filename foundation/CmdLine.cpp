// CmdLine: tokenizing, sorting tokens into parameters and switches, look-ups and reports.
#include "foundation/CmdLine.h"

#include "foundation/TextConversion.h"
#include "foundation/TextScratch.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr WCHAR kBlank = u' ';
constexpr WCHAR kTab = u'\t';
constexpr WCHAR kQuote = u'"';
constexpr WCHAR kBackslash = u'\\';
constexpr WCHAR kDash = u'-';
constexpr WCHAR kEquals = u'=';

// Words with a slash are ordinary parameters, because only a dash begins a switch, so they are
// matched with the slash. Switch names are stored without their dash.
constexpr const char16_t* kHelpParams[] = {u"/?", u"/h", u"/H", u"/help", u"/HELP"};
constexpr const char16_t* kHelpSwitches[] = {u"?", u"h", u"H", u"help", u"HELP"};

// Zeroes a caller's zero-terminated text up to its terminator.
template <class Unit>
void ZeroCallerText(Unit* text)
{
    // Writing through volatile keeps the compiler from dropping the stores as dead.
    volatile Unit* units = text;
    for (; *units; ++units)
        *units = 0;
}

// Overwrites a caller's zero-terminated narrow text with '*', keeping its length.
void MaskCallerText(char* text)
{
    volatile char* units = text;
    for (; *units; ++units)
        *units = '*';
}

std::string Narrow(const widestring& text) { return ToCodePageString(text, GetACP()); }

[[noreturn]] void Raise(const std::string& message)
{
    throw CmdLine::Err(cpstring(message.data(), static_cast<DWORD>(message.size()), GetACP()));
}

bool IsWhiteSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// A decimal signed 32-bit number at the start of text, after white space and one sign; no digits
// give 0. False when the number does not fit.
bool ParseInt32(const WCHAR* text, int32_t& number)
{
    while (IsWhiteSpace(*text))
        ++text;
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+')
        ++text;
    // The negative range reaches one further: -2147483648 fits, but 2147483648 does not.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        magnitude = magnitude * 10 + (*text - u'0');
        // Checking after each digit keeps the 64-bit magnitude from overflowing however many
        // digits follow. On failure number is left unchanged. Parsing stops at the first
        // non-digit, so "12ab" gives 12.
        if (magnitude > limit)
            return false;
    }
    number = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

// Runs whatever wipe_ says, so item texts are wiped even when the command line as a whole is not.
CmdLine::Item::~Item()
{
    text.Wipe();
    value.Wipe();
}

// The arguments arrive already separated, so AddArguments records the token ranges itself and
// Tokenize is not called. The caller's texts may be zeroed only after it has copied them.
CmdLine::CmdLine(int32_t count, char** texts, bool wipe)
    : narrowText_(GetACP()), wipe_(wipe), escapes_(false)
{
    AddArguments(count, texts);
    if (wipe_)
        for (int32_t i = 0; i < count; ++i)
            if (texts[i])
                ZeroCallerText(texts[i]);
    WideToCodePage(wideText_, narrowText_, nullptr);
    text_ = wideText_;
    ParseTokens();
}

// Masks the secret values in the caller's array, while the parsed items keep the real ones, since
// the texts are copied first. With "pw" among the secret switches, "-pw=abc" is left as "-pw=***".
CmdLine::CmdLine(int32_t count, char** texts, const std::vector<widestring>& secretSwitches)
    : narrowText_(GetACP()), wipe_(true), escapes_(false)
{
    AddArguments(count, texts);
    for (int32_t i = 0; i < count; ++i)
        if (texts[i] && texts[i][0] == '-')
            if (char* equals = std::strchr(texts[i], '=')) {
                const std::string name(texts[i] + 1, equals);
                for (const widestring& secret : secretSwitches)
                    if (Narrow(secret) == name)
                        MaskCallerText(equals + 1);
            }
    WideToCodePage(wideText_, narrowText_, nullptr);
    text_ = wideText_;
    ParseTokens();
}

void CmdLine::AddArguments(int32_t count, char** texts)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!texts[i])
            continue;
        cpstring narrow(texts[i], cpstring::UpToZero, GetACP());
        widestring wide;
        CodePageToWide(narrow, wide);
        // An empty argument leaves no token, so the parameters after it move down by one index.
        if (!wide.empty())
            AddArgument(wide);
        wide.Wipe();
        narrow.Wipe();
    }
}

CmdLine::CmdLine(WCHAR* text, bool wipe, bool escapes)
    : narrowText_(GetACP()), wideText_(text, widestring::UpToZero), wipe_(wipe), escapes_(escapes)
{
    WideToCodePage(wideText_, narrowText_, nullptr);
    // Tokenize edits wideText_ in place, so the text as given must be copied to text_ and
    // narrowText_ before it runs.
    text_ = wideText_;
    if (wipe_ && text)
        ZeroCallerText(text);
    Tokenize();
    ParseTokens();
}

CmdLine::CmdLine(widestring& text, bool wipe, bool escapes)
    : narrowText_(GetACP()), wideText_(text), wipe_(wipe), escapes_(escapes)
{
    WideToCodePage(wideText_, narrowText_, nullptr);
    text_ = wideText_;
    // The caller's string is wiped only once all three copies have been made from it.
    if (wipe_)
        text.Wipe();
    Tokenize();
    ParseTokens();
}

CmdLine::~CmdLine()
{
    if (wipe_)
        Wipe();
}

bool CmdLine::GetText(const WCHAR*& text) const
{
    // The pointer leads into text_, so it must not be used after Wipe or after this object is
    // gone.
    text = text_.Text();
    return true;
}

void CmdLine::Wipe()
{
    text_.Wipe();
    wideText_.Wipe();
    narrowText_.Wipe();
    for (Item& item : items_) {
        item.text.Wipe();
        item.value.Wipe();
    }
}

// Appends the argument in quotes, growing the text without leaving unwiped copies of it behind.
void CmdLine::AddArgument(const widestring& argument)
{
    widestring quoted;
    quoted.reserve(argument.size() + 3); // so appending never moves the argument
    if (!wideText_.empty())
        quoted += kBlank;
    quoted += kQuote;
    // The range covers the argument without its quotes. Adding b c to a text holding "a" in quotes
    // (3 characters): blank and quote make the start 5, and the new size 9 less the closing quote
    // makes the end 8.
    const auto start = static_cast<uint32_t>(wideText_.size() + quoted.size());
    quoted += argument;
    quoted += kQuote;
    WipeAndAppend(wideText_, quoted);
    tokens_.emplace_back(start, static_cast<uint32_t>(wideText_.size() - 1));
    quoted.Wipe();
}

// Walks the text, removing grouping quotes and escaping backslashes in place; every token is
// recorded as a range of the remaining text.
void CmdLine::Tokenize()
{
    bool inToken = false;
    bool inQuotes = false;
    bool escaped = false;
    size_t start = 0;
    size_t pos = 0;
    // Only the first call for a token sets its start, so quoted and unquoted pieces that touch
    // form one token: ab"c d" becomes abc d.
    auto openToken = [&](size_t at) {
        if (!inToken) {
            inToken = true;
            start = at;
        }
    };
    while (pos < wideText_.size()) {
        const WCHAR c = wideText_[pos];
        if (escaped) {
            escaped = false;
            if (c == kQuote) {
                // Erasing the backslash moves the quote to pos - 1, so pos already stands on the
                // next character and must not advance.
                wideText_.erase(pos - 1, 1); // the quote stays as an ordinary character
                continue;
            }
        }
        if (c == kBackslash) {
            // A backslash is dropped only when a quote follows; elsewhere it stays, so paths
            // survive. A second backslash does not cancel the first: \\" ends up as \" with a
            // literal quote. This branch comes before the quote handling, so it works the same
            // inside quotes.
            escaped = escapes_;
            openToken(pos);
            ++pos;
        } else if (inQuotes) {
            if (c != kQuote) {
                ++pos;
            } else if (pos + 1 < wideText_.size() && wideText_[pos + 1] == kQuote) {
                wideText_.erase(pos, 1); // "" inside quotes is one literal quote
                ++pos;
            } else {
                // The closing quote ends the grouping but not the token, and pos stays because the
                // next character has moved into its place.
                wideText_.erase(pos, 1);
                inQuotes = false;
            }
        } else if (c == kBlank || c == kTab) {
            // The end is exclusive. Later erasures happen beyond this range, so the recorded
            // offsets stay valid while the text shrinks.
            if (inToken)
                tokens_.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(pos));
            inToken = false;
            ++pos;
        } else if (c == kQuote) {
            wideText_.erase(pos, 1);
            inQuotes = true;
            // Opening the token at the quote lets an empty pair of quotes yield an empty token,
            // which becomes an empty parameter.
            openToken(pos);
        } else {
            openToken(pos);
            ++pos;
        }
    }
    // Closes the last token; an unterminated quote simply runs to the end of the text.
    if (inToken)
        tokens_.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(wideText_.size()));
}

void CmdLine::ParseTokens()
{
    for (const TokenRange& range : tokens_) {
        widestring token;
        WipeAndAssignRange(token, wideText_, range.first, range.second);
        AddToken(token);
        token.Wipe();
    }
}

void CmdLine::AddToken(const widestring& token)
{
    // A lone "-" and an empty token count as parameters. Quotes are already gone here, so a quoted
    // "-x" is still a switch.
    const bool isSwitch = !token.empty() && token[0] == kDash && token.size() != 1;
    if (!isSwitch) {
        params_.push_back(static_cast<uint32_t>(items_.size()));
        items_.emplace_back().text = token;
        return;
    }
    // Only the first '=' separates: "-a=b=c" has the name a and the value b=c.
    const size_t equals = token.find(kEquals, 1);
    const size_t nameEnd = equals == widestring::npos ? token.size() : equals;
    widestring name;
    WipeAndAssignRange(name, token, 1, nameEnd);
    // A repeated switch reuses its item and the last occurrence wins, so "-x=1 -x" leaves x
    // without a value.
    Item* item = FindSwitch(name);
    if (!item) {
        // The index is read before the item is appended, so it is the position the new item will
        // get.
        switches_.emplace(name, static_cast<uint32_t>(items_.size()));
        item = &items_.emplace_back();
        item->text = name;
    }
    item->hasValue = equals != widestring::npos;
    if (item->hasValue) {
        widestring value;
        WipeAndAssignRange(value, token, equals + 1, token.size());
        WipeAndAssign(item->value, value);
        value.Wipe();
    } else {
        item->value.Wipe();
    }
    name.Wipe();
}

// Items keep the order of the tokens, so a first parameter at index 0 means the line begins with a
// parameter: "get -v" has a command word, "-v get" has none.
bool CmdLine::HasCommandWord() const { return !params_.empty() && params_[0] == 0; }

const CmdLine::Item* CmdLine::FindSwitch(const widestring& name) const
{
    const auto found = switches_.find(name);
    return found == switches_.end() ? nullptr : &items_[found->second];
}

CmdLine::Item* CmdLine::FindSwitch(const widestring& name)
{
    // Dropping const is allowed because this overload runs only on a non-const object.
    return const_cast<Item*>(static_cast<const CmdLine*>(this)->FindSwitch(name));
}

bool CmdLine::GetCommand(widestring& out, bool mark)
{
    return HasCommandWord() && GetParam(0, out, mark);
}

bool CmdLine::GetParam(uint32_t index, widestring& out, bool mark)
{
    if (index >= params_.size())
        return false;
    Item& item = items_[params_[index]];
    out = item.text;
    // A call with mark false looks without marking, and it never clears an earlier mark.
    item.referenced = item.referenced || mark;
    return true;
}

bool CmdLine::GetParam(uint32_t index, cpstring& out, bool mark)
{
    ScratchText<widestring> wide;
    if (!GetParam(index, wide.text, mark))
        return false;
    WideToCodePage(wide.text, out);
    return true;
}

bool CmdLine::HasSwitch(const widestring& name, bool mark)
{
    Item* item = FindSwitch(name);
    // A switch written with a value is not found here, and GetSwitch in turn rejects one without.
    // Neither marks it then, so CheckUnreferenced still reports a switch used in the wrong form.
    if (!item || item->hasValue)
        return false;
    item->referenced = item->referenced || mark;
    return true;
}

bool CmdLine::HasSwitch(const cpstring& name, bool mark)
{
    ScratchText<widestring> wide;
    CodePageToWide(name, wide.text);
    return HasSwitch(wide.text, mark);
}

bool CmdLine::GetSwitch(const widestring& name, widestring& value, bool mark)
{
    Item* item = FindSwitch(name);
    if (!item || !item->hasValue)
        return false;
    value = item->value;
    item->referenced = item->referenced || mark;
    return true;
}

bool CmdLine::GetSwitchNumber(const widestring& name, int32_t& number, bool mark)
{
    Item* item = FindSwitch(name);
    // A number that does not fit leaves the switch unmarked, but a value without digits counts as
    // 0 and succeeds.
    if (!item || !item->hasValue || !ParseInt32(item->value.Text(), number))
        return false;
    item->referenced = item->referenced || mark;
    return true;
}

// Looks at every parameter, not just the first, and marks nothing as referenced.
bool CmdLine::IsHelpRequested() const
{
    for (uint32_t index : params_)
        for (const char16_t* help : kHelpParams)
            if (items_[index].text == help)
                return true;
    for (const char16_t* help : kHelpSwitches) {
        const Item* item = FindSwitch(widestring(help, widestring::UpToZero));
        // A help switch with a value, such as "-h=name", is not a request for help.
        if (item && !item->hasValue)
            return true;
    }
    return false;
}

void CmdLine::ThrowInvalidCommand() const
{
    // The command counts as known once it has been fetched with mark set, so this check belongs
    // after the command look-up.
    if (HasCommandWord() && !items_[0].referenced)
        Raise("Invalid command: " + Narrow(items_[0].text) + ".");
}

// Call this after all look-ups, since whatever they have not marked is reported. The complaints
// are gathered into one exception, one per line, parameters before switches.
void CmdLine::CheckUnreferenced(bool includeCommand) const
{
    std::string lines;
    auto addLine = [&lines](const std::string& line) {
        if (!lines.empty())
            lines += '\n';
        lines += line;
    };
    // Starts at 1 to pass over the command word, unless the caller wants it checked too or there
    // is none.
    for (size_t i = HasCommandWord() && !includeCommand ? 1 : 0; i < params_.size(); ++i) {
        const Item& item = items_[params_[i]];
        if (!item.referenced)
            addLine("Invalid command option: " + Narrow(item.text) + ".");
    }
    for (const auto& [name, index] : switches_) {
        const Item& item = items_[index];
        if (!item.referenced) {
            // Appended piece by piece: the compiler's overlap check misreads the chained operator+.
            std::string line = "Invalid command parameter: -";
            line += Narrow(item.text);
            if (item.hasValue)
                line.append("=").append(Narrow(item.value));
            addLine(line + ".");
        }
    }
    if (!lines.empty())
        Raise(lines);
}
