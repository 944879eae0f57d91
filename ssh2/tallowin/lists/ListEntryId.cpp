/*
 * Converts between entry ids and their text. ReadEntryId checks the text in one pass and stores
 * the id only on success; EntryPath joins the decimal id to the list's path.
 */
#include "ssh2/tallowin/lists/ListEntryId.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

bool ReadEntryId(const std::u16string& text, DWORD& id)
{
    size_t at = 0;
    while (at < text.size() && IsLanguageSpace(text[at]))
        ++at;
    if (at < text.size() && text[at] == u'+')
        ++at;
    if (at == text.size())
        return false;
    unsigned long long value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c < u'0' || c > u'9')
            return false;
        // Checking after each digit keeps value below 2^36, so it cannot wrap.
        value = value * 10 + static_cast<unsigned>(c - u'0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (value == 0)
        return false;
    id = static_cast<DWORD>(value);
    return true;
}

std::u16string EntryPath(const std::u16string& listPath, DWORD id)
{
    return JoinMemberPath(listPath, DecimalText(id));
}
