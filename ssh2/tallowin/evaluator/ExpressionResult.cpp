/*
 * Fills, prints and compares the typed values that queries and expressions yield. The type decides
 * which member counts: value for numbers and addresses, text for strings and literals. The setters
 * write only the type and that member, so a reused object keeps its old namesRecord and the other
 * member until Clear.
 */
#include "ssh2/tallowin/evaluator/ExpressionResult.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

void ExpressionResult::Clear()
{
    type = Number;
    namesRecord = 0;
    value = 0;
    text.clear();
}

void ExpressionResult::ToString(std::u16string& out, bool quoted) const
{
    switch (type) {
    case Number:
        out = DecimalText(value);
        return;
    case IpAddress:
        // The most significant byte comes first: 0x0A000001 gives 10.0.0.1.
        out = IpAddressToWideString(value);
        return;
    case String:
        out = quoted ? QuoteWideString(text) : text;
        return;
    case Literal:
        // A literal is a bare word and stays unquoted even when quoted is true.
        out = text;
        return;
    default:
        // Reachable because type is a plain DWORD that can hold numbers outside the enum.
        RaiseEvaluationErr(u"ExpressionResult::ToString(): unrecognized value type " + DecimalText(type));
    }
}

void ExpressionResult::SetNumber(DWORD number)
{
    type = Number;
    value = number;
}

void ExpressionResult::SetIpAddress(DWORD address)
{
    type = IpAddress;
    value = address;
}

void ExpressionResult::SetString(const std::u16string& string)
{
    type = String;
    text = string;
}

void ExpressionResult::SetLiteral(const std::u16string& word)
{
    type = Literal;
    text = word;
}

bool SameValue(const ExpressionResult& a, const ExpressionResult& b)
{
    if (a.type != b.type)
        return false;
    if (a.type == ExpressionResult::Number || a.type == ExpressionResult::IpAddress)
        return a.value == b.value;
    return a.text == b.text;
}
