// The parameter registry and the help pages printed from it. Names are highlighted (colour 1),
// value forms and positional words in the heading colour (2); redirected output drops colours.
#include "dravo/startup/ParameterSet.h"

#include "foundation/CmdLine.h"

// Stores what the registration code supplies and turns it into coloured help text. The Build
// methods assemble a ColoredText, whose colours are keyed by the text offset where each one
// starts, and the Print methods hand it to the console. Registration has to be finished before a
// page is printed, since pages are built afresh from the stored entries at each call.
// FindHelpParameter turns a -help-name switch into the name that PrintParameterHelp expects.
const char16_t ProductName[] = u"Halvane Corrindel ";
const char16_t ProductVersion[] = u"4.06a";

namespace {

constexpr int32_t Normal = 0;
constexpr int32_t Highlight = 1;
constexpr int32_t Heading = 2;

// Sets the colour for whatever is appended next, so it must be called before the append. A second
// mark at the same offset overwrites the first.
void Mark(ColoredText& text, int32_t colour) { text.colours[static_cast<uint32_t>(text.text.size())] = colour; }

bool IsLetterOrDigit(WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }

} // namespace

void ParameterSet::RegisterParameter(int32_t group, const widestring& name, const widestring& valueForm,
                                     const widestring& help)
{
    // Searches across all groups, so a name exists once in the set even if it is registered again
    // under another group. Stopping after the erase also avoids using the iterator it invalidated.
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it)
        if (it->second.name == name) {
            m_parameters.erase(it);
            break;
        }
    m_parameters.emplace(group, ParameterInfo{group, name, valueForm, help});
}

void ParameterSet::RegisterFlagParameter(int32_t group, const widestring& name, const widestring& help)
{
    RegisterParameter(group, name, widestring(), help);
}

void ParameterSet::AddUsageLine(int32_t group, const widestring& text)
{
    // emplace leaves an existing line as it is and returns it, so a later fragment is added to it
    // after a space: "[-gka]" and "[-pw=password]" become "[-gka] [-pw=password]".
    auto [line, added] = m_usageLines.emplace(group, text);
    if (!added) {
        line->second.push_back(u' ');
        line->second.append(text);
    }
}

void ParameterSet::AddExample(const widestring& commandLine, const widestring& description)
{
    m_examples.emplace_back(commandLine, description);
}

void ParameterSet::AddReturnCode(const widestring& code, const widestring& description)
{
    m_returnCodes.emplace_back(code, description);
}

void ParameterSet::AppendProductLine(ColoredText& text) const
{
    Mark(text, Highlight);
    text.text.append(ProductName);
    text.text.append(ProductVersion);
    Mark(text, Normal);
    text.text.append(u" - ");
    Mark(text, Highlight);
    text.text.append(m_programName);
    Mark(text, Normal);
}

widestring ParameterSet::GetVersionText() const
{
    ColoredText text;
    AppendProductLine(text);
    // Only the characters are returned; the colour marks are dropped.
    return text.text;
}

void ParameterSet::PrintBanner()
{
    ColoredText banner;
    banner.wrap = true;
    AppendProductLine(banner);
    banner.text.append(u", ");
    banner.text.append(MakeSentence(m_description, SentenceAll));
    banner.text.append(u"\n");
    Write(banner);
}

void ParameterSet::PrintLegalNotice()
{
    ColoredText notice;
    notice.text = u"Copyright (C) Halvane. All rights reserved.\n"
                  u"Uses the Crypto++ library, copyright (C) its authors, under its license.\n";
    Write(notice);
}

ColoredText ParameterSet::BuildUsageText() const
{
    ColoredText usage;
    usage.wrap = true;
    // Room for the program name and one space: a five-letter name gives 6, so wrapped text and
    // later groups line up under the first group.
    usage.indent = static_cast<int32_t>(m_programName.size() + 1);
    usage.text = m_programName;
    usage.text.push_back(u' ');
    bool first = true;
    for (const auto& [group, line] : m_usageLines) {
        if (!first)
            usage.text.append(static_cast<size_t>(usage.indent), u' ');
        first = false;
        usage.text.append(line);
        usage.text.push_back(u'\n');
    }
    // With no usage lines the text is just the name and a space, and still needs its line break.
    if (usage.text.back() != u'\n')
        usage.text.push_back(u'\n');

    usage.colours[0] = Highlight;
    int32_t current = Highlight;
    // Colours by character class, storing a mark only where the colour changes. In "[-sspi=y|n]"
    // the dash stays normal, "sspi" is highlighted, "=" is normal, "y" and "n" get the heading
    // colour and "|" is normal. A dash inside a word, as in MD5-fingerprint, changes nothing
    // because the colour is not normal there.
    for (uint32_t i = 0; i < usage.text.size(); ++i) {
        const WCHAR c = usage.text[i];
        if (IsLetterOrDigit(c)) {
            if (current == Normal)
                usage.colours[i] = current = Heading;
        } else if (c == u'-') {
            if (current == Normal)
                usage.colours[i + 1] = current = Highlight;
        } else if (c == u'=') {
            if (current != Normal)
                usage.colours[i] = Normal;
            usage.colours[i + 1] = current = Heading;
        } else if (current != Normal)
            usage.colours[i] = current = Normal;
    }
    // The loop above took OR for a placeholder word; its mark is overwritten here, once all marks
    // exist.
    for (size_t at = usage.text.find(u" OR "); at != std::u16string::npos; at = usage.text.find(u" OR ", at + 1))
        usage.colours[static_cast<uint32_t>(at + 1)] = Normal;
    return usage;
}

void ParameterSet::AppendParameterEntry(ColoredText& text, const ParameterInfo& parameter)
{
    text.text.push_back(u'-');
    Mark(text, Highlight);
    text.text.append(parameter.name);
    if (!parameter.valueForm.empty()) {
        Mark(text, Normal);
        text.text.push_back(u'=');
        Mark(text, Heading);
        // Splits the form at each '|' so that the separator stays in the normal colour between the
        // alternatives.
        for (WCHAR c : parameter.valueForm) {
            if (c == u'|') {
                Mark(text, Normal);
                text.text.push_back(c);
                Mark(text, Heading);
            } else
                text.text.push_back(c);
        }
    }
    Mark(text, Normal);
    // The two spaces match the indent of 2 set by the callers, so wrapped help lines stay aligned.
    text.text.append(u"\n  ");
    text.text.append(parameter.help);
    text.text.push_back(u'\n');
}

ColoredText ParameterSet::BuildParametersText() const
{
    ColoredText text;
    text.wrap = true;
    text.indent = 2;
    for (const auto& [group, parameter] : m_parameters)
        AppendParameterEntry(text, parameter);
    return text;
}

ColoredText ParameterSet::BuildExamplesText() const
{
    ColoredText text;
    text.wrap = true;
    text.indent = 2;
    for (const auto& [commandLine, description] : m_examples) {
        Mark(text, Highlight);
        text.text.append(commandLine);
        Mark(text, Normal);
        text.text.append(u"\n  ");
        text.text.append(description);
        text.text.push_back(u'\n');
    }
    return text;
}

ColoredText ParameterSet::BuildReturnCodesText() const
{
    ColoredText text;
    text.wrap = true;
    // Right-aligns the codes: with "1000" the longest, width is 4, "0" gets three spaces before
    // it, and the indent is 6, the column where descriptions start.
    size_t width = 0;
    for (const auto& row : m_returnCodes)
        width = std::max<size_t>(width, row.first.CharCount());
    text.indent = static_cast<int32_t>(width + 2);
    for (const auto& [code, description] : m_returnCodes) {
        text.text.append(width - code.CharCount(), u' ');
        Mark(text, Highlight);
        text.text.append(code);
        Mark(text, Normal);
        text.text.append(u"  ");
        text.text.append(description);
        text.text.push_back(u'\n');
    }
    return text;
}

void ParameterSet::PrintPage(const char16_t* heading, const ColoredText& body)
{
    // A page with no entries prints nothing, not even its heading.
    if (body.text.empty())
        return;
    WriteColored(widestring(heading), ColourMap(), false);
    Write(body);
}

void ParameterSet::PrintUsagePage() { PrintPage(u"USAGE:\n", BuildUsageText()); }
void ParameterSet::PrintParametersPage() { PrintPage(u"PARAMETERS:\n", BuildParametersText()); }
void ParameterSet::PrintExamplesPage() { PrintPage(u"EXAMPLES:\n", BuildExamplesText()); }
void ParameterSet::PrintReturnCodesPage() { PrintPage(u"RETURN CODES:\n", BuildReturnCodesText()); }

// Prints nothing for a name that is not registered. The comparison is exact, so pass the name as
// FindHelpParameter returns it, without dash or prefix.
void ParameterSet::PrintParameterHelp(const widestring& name)
{
    for (const auto& [group, parameter] : m_parameters)
        if (parameter.name == name) {
            ColoredText text;
            text.wrap = true;
            text.indent = 2;
            AppendParameterEntry(text, parameter);
            Write(text);
            return;
        }
}

// Tries "help-" plus each registered name, for example help-sspi for -sspi. The first match in
// stored order wins; without one, name is left unchanged.
bool ParameterSet::FindHelpParameter(CmdLine& commandLine, widestring& name) const
{
    for (const auto& [group, parameter] : m_parameters) {
        widestring switchName(u"help-");
        switchName.append(parameter.name);
        if (commandLine.HasSwitch(switchName, false)) {
            name = parameter.name;
            return true;
        }
    }
    return false;
}
