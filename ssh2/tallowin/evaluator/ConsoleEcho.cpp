/*
 * Splits a command line into path and argument and judges by these two whether the argument is a
 * secret. EchoTextOf returns the line with such an argument masked. MaskSecretOf calls it first
 * and takes an unchanged line to mean that there is nothing to hide; otherwise it cuts the
 * argument out the same way and masks it in the other text, so both must keep splitting alike.
 */
#include "ssh2/tallowin/evaluator/ConsoleEcho.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

namespace {

// The first space or tab outside quoted strings and parenthesised tests.
size_t FindArgumentStart(const std::u16string& line)
{
    // Counts open parentheses, so the space in "(a b)" does not split the line. A surplus closing
    // one leaves the count at 0; below 0 no later space would match.
    int depth = 0;
    return FindUnquoted(line, [&depth](char16_t c) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            depth -= depth > 0;
        else
            return depth == 0 && (c == u' ' || c == u'\t');
        return false;
    });
}

bool EndsWithVerb(const std::u16string& path, const std::u16string& verb)
{
    if (path == verb)
        return true;
    // The verb must be the whole last part of the path: "Proxy.Set" matches, "ProxySet" does not.
    return path.size() > verb.size() && path.compare(path.size() - verb.size(), verb.size(), verb) == 0 &&
           path[path.size() - verb.size() - 1] == u'.';
}

} // namespace

std::u16string EchoTextOf(const std::u16string& line)
{
    const std::u16string trimmed = Trim(line);
    const size_t split = FindArgumentStart(trimmed);
    if (split == NoIndex)
        return line;
    const std::u16string path = trimmed.substr(0, split);
    const std::u16string argument = TrimLeft(trimmed.substr(split + 1));
    // The 7 characters compared are the opening quote, the word and the colon.
    const bool secret = EndsWithVerb(path, u"Set") || argument.compare(0, 7, u"\"Plain:") == 0;
    if (!secret || path == u"q")
        return line;
    return path + trimmed[split] + EchoMask;
}

namespace {

void ReplaceAll(std::u16string& text, const std::u16string& secret)
{
    if (secret.empty())
        return;
    // The search resumes behind the inserted mask, 8 characters on, as std::size also counts the
    // terminating null. Without that, a secret of "*" would be found in its own mask forever.
    for (size_t at = text.find(secret); at != std::u16string::npos; at = text.find(secret, at + std::size(EchoMask) - 1))
        text.replace(at, secret.size(), EchoMask);
}

} // namespace

std::u16string MaskSecretOf(const std::u16string& line, const std::u16string& text)
{
    const std::u16string echo = EchoTextOf(line);
    if (echo == line)
        return text;
    const std::u16string trimmed = Trim(line);
    const std::u16string argument = TrimLeft(trimmed.substr(FindArgumentStart(trimmed) + 1));
    std::u16string masked = text;
    // The quoted form goes first; replacing the inner text before it would leave the quotes
    // standing around the mask.
    ReplaceAll(masked, argument);
    if (argument.size() > 2 && argument.front() == u'"' && argument.back() == u'"')
        ReplaceAll(masked, argument.substr(1, argument.size() - 2));
    return masked;
}
