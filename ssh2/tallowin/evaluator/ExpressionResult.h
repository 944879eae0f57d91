// The typed value of every query and expression of the settings command language. Producers set
// type and the member that belongs to it; readers look only at that member.
#pragma once

#include <windows.h>

#include <string>

class ExpressionResult {
public:
    enum Type : DWORD { Number = 0, IpAddress = 1, String = 2, Literal = 3 };

    // Back to the empty result: Number 0, namesRecord 0, empty text (its storage kept).
    void Clear();

    // out := the text form; quoted: strings in the typed-back form of the value syntax.
    // An unknown type raises EvaluationErr.
    void ToString(std::u16string& out, bool quoted) const;

    void SetNumber(DWORD number);
    void SetIpAddress(DWORD address);
    void SetString(const std::u16string& string);
    void SetLiteral(const std::u16string& word);

    DWORD type = Number;
    BYTE namesRecord = 0;  // 1 only when a member query named a nested record; text is its path
    DWORD value = 0;       // Number, IpAddress (first dotted part in the most significant byte)
    std::u16string text;   // String (unquoted), Literal
};

// Same type and value: numbers by value, strings and literals code unit by code unit.
bool SameValue(const ExpressionResult& a, const ExpressionResult& b);
