// The instructions of a record: "SetDefaults", "member value" and "nested.instruction".
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include "DuDarLib/ErrorInfo.h"
#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/evaluator/VerbTable.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/CryptBlock.h"

#include <algorithm>

namespace {

constexpr const char16_t* Context = u"MemberMapEvaluator";

// The length of each prefix also serves as an offset into the converted bytes, so both have to
// stay ASCII, one byte for each character.
const std::u16string CryptPrefix = u"Crypt:";
const std::u16string PlainPrefix = u"Plain:";

// The callers go on to read the value as if the type were right, so they rely on Fail not
// returning.
void RequireType(const ExpressionResult& argument, DWORD type, InputParser& parser, const char16_t* message)
{
    if (argument.type != type)
        parser.Fail(message);
}

// The value of an enumeration argument: a known name, or a number that has a primary name.
bool EnumValueOf(const ExpressionResult& argument, const EnumInfo& info, DWORD& value)
{
    std::u16string name;
    // A number without a primary name falls through to the last test, which wants a literal, and
    // is refused there.
    if (argument.type == ExpressionResult::Number && info.FindByValue(argument.value, name)) {
        value = argument.value;
        return true;
    }
    return argument.type == ExpressionResult::Literal && info.FindName(argument.text, value);
}

// The chain sees the value before it is stored and supplies the error text. A member without
// validators accepts every value that gets this far.
void CheckWord32(MemberInfo& member, DWORD value, InputParser& parser)
{
    std::u16string error;
    if (!member.m_validator.IsEmpty() && !member.m_validator->ChainCheckWord32(member, true, value, error))
        parser.Fail(error);
}

void CheckWide(MemberInfo& member, const std::u16string& value, InputParser& parser)
{
    std::u16string error;
    if (!member.m_validator.IsEmpty() && !member.m_validator->ChainCheckWideString(member, true, value, error))
        parser.Fail(error);
}

// Whether the text member holds this text already. Giving it again changes nothing and is not checked,
// so that a record's "*" answer types back with a required name that was left empty.
bool HoldsText(const MemberInfo& member, const std::u16string& text)
{
    // Byte texts are decoded with the member's code page and compared as wide text. A null field,
    // or a kind that is not text, counts as different, so its value goes through the checks.
    switch (member.m_kind) {
    case KindWideString:
        return member.m_wide && *member.m_wide == text;
    case KindNarrowString:
        return member.m_narrow &&
               BytesToWide(member.m_narrow->data(), static_cast<DWORD>(member.m_narrow->size()), member.m_codePage) == text;
    case KindBufferString:
        return member.m_buffer && BytesToWide(member.m_buffer->c_str(), member.m_buffer->size(), member.m_codePage) == text;
    default:
        return false;
    }
}

DWORD EnumArgument(MemberInfo& member, const ExpressionResult& argument, InputParser& parser)
{
    DWORD value = 0;
    // A byte enumeration also refuses a known value above 0xFF: 0x100 would be stored as 0 by the
    // cast in StoreValue. A member without an enumeration refuses every argument, with an empty
    // type name in the message.
    if (!member.m_enumInfo || !EnumValueOf(argument, *member.m_enumInfo, value) ||
        (member.m_kind == KindByteEnum && value > 0xFF))
        parser.Fail(u"Expression must be a valid " + (member.m_enumInfo ? member.m_enumInfo->TypeName() : u"") +
                    u" value ");
    return value;
}

bool HasPrefix(const datavect<char>& bytes, const std::u16string& prefix)
{
    // std::equal reads as many bytes as the prefix has characters, so shorter input has to be
    // turned away first.
    if (bytes.size() < prefix.size())
        return false;
    // The comparison is case-sensitive. The cast keeps a byte of 0x80 or more from turning
    // negative where char is signed.
    return std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char16_t p, char b) { return p == static_cast<unsigned char>(b); });
}

// "Crypt:<hex>" replaces the stored form after checking it; a refused form leaves the previous
// one in place. "Plain:<text>" encrypts the text.
void StoreCryptString(MemberInfo& member, InputParser& parser)
{
    ExpressionResult& argument = parser.m_result;
    RequireType(argument, ExpressionResult::String, parser, u"Expression must be a string");
    // The prefix test and both branches work on the text in the member's code page, so "Plain:"
    // encrypts those bytes and not the UTF-16 text.
    datavect<char> converted;
    if (WideToSecretBytes(argument.text, member.m_codePage, converted) != 0)
        parser.Fail(u"Allocation failed");
    CryptBlock& block = *member.m_crypt;
    if (HasPrefix(converted, CryptPrefix)) {
        // For "Crypt:0A1B" the six prefix bytes are skipped and "0A1B" decodes to the two bytes
        // 0x0A and 0x1B.
        const std::u16string digits(converted.begin() + CryptPrefix.size(), converted.end());
        const std::string decoded = HexDecodeText(digits);
        // The copy is tested before the assignment, so the stored form is not overwritten unless
        // there is a copy to put back.
        datavect<BYTE> previous = block.encrypted;
        if (previous.af_ != 0 ||
            block.encrypted.assign(reinterpret_cast<const BYTE*>(decoded.data()), static_cast<DWORD>(decoded.size())))
            parser.Fail(u"Allocation failed");
        // ValidateCrypt works on the block itself, so the new form has to be in place before it
        // can be checked.
        if (!block.ValidateCrypt()) {
            block.encrypted = previous;
            parser.Fail(u"Ciphertext validation failed");
        }
        return;
    }
    if (HasPrefix(converted, PlainPrefix)) {
        // "Plain:abc" converts to nine bytes in an ASCII-compatible code page, which leaves a
        // length of three. "Plain:" alone gives zero and encrypts an empty text.
        const DWORD length = converted.size() - static_cast<DWORD>(PlainPrefix.size());
        if (block.plain.assign(reinterpret_cast<const BYTE*>(converted.begin() + PlainPrefix.size()), length))
            parser.Fail(u"Allocation failed");
        // block.plain has the bytes by now, so the wide copy in the parser's result is overwritten
        // before encryption is tried.
        std::fill(argument.text.begin(), argument.text.end(), u'\0');
        ErrorInfo errors;
        // The outcome is kept in a variable so that the plain bytes are dropped on success and on
        // failure alike; Fail would leave the function before a later cleanup.
        const bool encrypted = block.SetCryptFromPlain(errors);
        block.plain.resize(0);
        if (!encrypted) {
            const DuDarString info = errors.Format(", ");
            parser.Fail(u"Encryption failed with the following error info: " +
                        BytesToWide(info.c_str(), info.size(), GetACP()));
        }
        return;
    }
    parser.Fail(u"Expression must be a string beginning with \"Crypt:\" or \"Plain:\"");
}

} // namespace

// The verb table is searched before the members, so a member named like a verb could not be
// reached. A failed instruction leaves through Fail and skips OnMembersChanged. For a nested
// instruction the inner record is processed first, and this record is then told of the change as
// well.
void MemberMapEvaluator::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    using Handler = void (MemberMapEvaluator::*)(InputParser&, RootEvaluator&);
    static constexpr Verb<Handler> Verbs[] = {
        {u"SetDefaults", &MemberMapEvaluator::SetDefaultsInstruction},
    };
    InputParser parser(instruction, root, Context);
    // "port 22" splits into the verb "port", a space as delimiter and the rest "22"; "proxy.port
    // 22" gives "proxy", a dot and "port 22".
    parser.SplitVerb(u". \t");
    if (const Verb<Handler>* verb = FindVerb(Verbs, parser.m_verb))
        (this->*verb->run)(parser, root);
    else
        MemberInstruction(parser, root);
    OnMembersChanged();
}

// The parser is not looked at, so text after the verb has no effect. The reset is deep and reaches
// nested records too.
void MemberMapEvaluator::SetDefaultsInstruction(InputParser&, RootEvaluator&)
{
    SetDefaults(true);
}

// "member value" or "nested.instruction".
void MemberMapEvaluator::MemberInstruction(InputParser& parser, RootEvaluator& root)
{
    // This comes before the lookup, so a lone name gets this message whether or not it is known.
    // It also lets the nested branch call front() on the rest.
    if (parser.m_rest.empty())
        parser.Fail(u"Does not contain an expression");
    MemberInfo* member = GetMemberMap().Find(parser.m_verb);
    if (!member)
        parser.Fail(u"No member named '" + parser.m_verb + u"' was found");
    if (member->m_kind == KindNested) {
        if (parser.m_delimiter != u'.' || IsLanguageSpace(parser.m_rest.front()))
            parser.Fail(u"Member '" + parser.m_verb +
                        u"' is of a constructed type, must be followed by '.' and sub-member");
        // The nested record parses the rest as an instruction of its own, so "a.b.c 5" loses one
        // name at each level.
        member->m_nested->ProcessInstruction(parser.m_rest, root);
    } else {
        if (parser.m_delimiter == u'.')
            parser.Fail(u"Member '" + parser.m_verb + u"' is of a primitive type");
        parser.EvaluateRest();
        // The restricted values are tested before StoreValue, so a value outside the list never
        // reaches the validators or the field.
        CheckRestrictedValues(*member, parser.m_result, parser, root);
        StoreValue(*member, parser);
    }
}

// The member's expression must yield a string with one expression on each line. Each is evaluated
// in turn and compared with the argument, and the first match accepts it. A member without such an
// expression is unrestricted.
void MemberMapEvaluator::CheckRestrictedValues(const MemberInfo& member, const ExpressionResult& argument,
                                               InputParser& parser, RootEvaluator& root)
{
    const std::u16string& expression = member.m_restrictedValues;
    if (expression.empty())
        return;
    ExpressionResult values;
    root.EvaluateExpression(expression, values, RootEvaluator::ValueContext);
    if (values.type != ExpressionResult::String)
        parser.Fail(u"Values query '" + expression + u"' for member '" + member.m_name +
                    u"' returned an incorrect result type");
    std::u16string text = values.text;
    for (;;) {
        text = TrimLeft(text);
        // Only text in front of a CRLF counts as a value, so the list has to end each value with
        // one. Running out of lines means nothing matched.
        const size_t lineEnd = text.find(u"\r\n");
        if (lineEnd == NoIndex)
            parser.Fail(u"Value to be assigned does not match results of values query '" + expression +
                        u"' for member '" + member.m_name + u"'");
        ExpressionResult allowed;
        root.EvaluateExpression(text.substr(0, lineEnd), allowed, RootEvaluator::ValueContext);
        if (SameValue(allowed, argument))
            return;
        // This removes the line and its carriage return. The line feed left in front is for
        // TrimLeft on the next pass: "1\r\n2\r\n" becomes "\n2\r\n" and then "2\r\n".
        text.erase(0, lineEnd + 1);
    }
}

// Type, range and validator checks come before the assignment in each case, and Fail does not
// return, so a refused value leaves the field as it was. The kind decides which field pointer is
// used, and that pointer must be set.
void MemberMapEvaluator::StoreValue(MemberInfo& member, InputParser& parser)
{
    const ExpressionResult& argument = parser.m_result;
    std::u16string error;
    switch (member.m_kind) {
    case KindBool: {
        DWORD value = 0;
        // Booleans go through the same lookup as enumerations, so a known name or a number with a
        // primary name is accepted.
        if (!EnumValueOf(argument, BooleanEnumInfo::Instance(), value))
            parser.Fail(u"Expression must be a boolean");
        if (!member.m_validator.IsEmpty() &&
            !member.m_validator->ChainCheckBool(member, true, static_cast<BYTE>(value), error))
            parser.Fail(error);
        *member.m_bool = value != 0;
        return;
    }
    case KindWord32:
    case KindByte:
        RequireType(argument, ExpressionResult::Number, parser, u"Expression must be an unsigned integer");
        // A byte member refuses what does not fit rather than keeping the low bits.
        if (member.m_kind == KindByte && argument.value > 0xFF)
            parser.Fail(RangeValidator::RangeMessage(0, 0xFF));
        // The check sees the full number; the cast for a byte member follows the range test above
        // and loses nothing.
        CheckWord32(member, argument.value, parser);
        if (member.m_kind == KindByte)
            *member.m_byte = static_cast<BYTE>(argument.value);
        else
            *member.m_word32 = argument.value;
        return;
    case KindWord32Enum:
    case KindByteEnum: {
        // EnumArgument has already refused values that do not fit a byte member, so the cast below
        // keeps the value.
        const DWORD value = EnumArgument(member, argument, parser);
        CheckWord32(member, value, parser);
        if (member.m_kind == KindByteEnum)
            *member.m_byte = static_cast<BYTE>(value);
        else
            *member.m_word32 = value;
        return;
    }
    case KindIpAddress:
        RequireType(argument, ExpressionResult::IpAddress, parser, u"Expression must be an IP address");
        CheckWord32(member, argument.value, parser);
        *member.m_word32 = argument.value;
        return;
    case KindWideString:
    case KindNarrowString:
    case KindBufferString:
        RequireType(argument, ExpressionResult::String, parser, u"Expression must be a string");
        // The validators see the wide text as typed, before it is converted to the member's code
        // page.
        if (!HoldsText(member, argument.text))
            CheckWide(member, argument.text, parser);
        if (member.m_kind == KindWideString)
            *member.m_wide = argument.text;
        else if (member.m_kind == KindNarrowString)
            *member.m_narrow = WideToStdString(argument.text, member.m_codePage);
        else if (WideToDuDarString(argument.text, member.m_codePage, *member.m_buffer) != 0)
            parser.Fail(u"Allocation failed");
        return;
    case KindCryptString:
        StoreCryptString(member, parser);
        return;
    case KindBinaryString: {
        RequireType(argument, ExpressionResult::String, parser, u"Expression must be a hexadecimal string");
        // The field holds the decoded bytes, not the digits, and the validators are given those
        // bytes too. It is the same m_narrow field that narrow strings use.
        const std::string bytes = HexDecodeText(argument.text);
        if (!member.m_validator.IsEmpty() && !member.m_validator->ChainCheckString(member, true, bytes, error))
            parser.Fail(error);
        *member.m_narrow = bytes;
        return;
    }
    // Nested members are handled in MemberInstruction, so this is reached for KindNone or a kind
    // outside the enumeration.
    default:
        parser.Fail(u"Member is known but is of an unrecognized type");
    }
}
