// The queries of a record: "?" (what can be typed), "*" and "%" (scripts of the current and of
// the non-default values) and member paths.
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/evaluator/VerbTable.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/CryptBlock.h"
#include "ssh2/tallowin/support/TextWrap.h"

#include <map>

namespace {

constexpr const char16_t* Context = u"MemberMapEvaluator";
const std::u16string LineEnd = u"\r\n";

std::u16string NarrowToWide(const std::string& bytes, UINT codePage)
{
    return BytesToWide(bytes.data(), static_cast<DWORD>(bytes.size()), codePage);
}

std::u16string BufferToWide(const DuDarString& buffer, UINT codePage)
{
    return BytesToWide(buffer.c_str(), buffer.size(), codePage);
}

// The result is empty when there is no enumeration or the value has no primary name.
std::u16string PrimaryNameOf(const EnumInfo* info, DWORD value)
{
    std::u16string name;
    if (info)
        info->FindByValue(value, name);
    return name;
}

// The text after the name in a "?" member line.
std::u16string TypePart(const MemberInfo& member)
{
    // A member without an enumeration gets an empty type name, so the enum cases below still
    // produce a line.
    const std::u16string typeName = member.m_enumInfo ? member.m_enumInfo->TypeName() : std::u16string();
    switch (member.m_kind) {
    case KindBool:
        return std::u16string(u", boolean, default=") + (member.m_boolDefault ? u"true" : u"false");
    case KindWord32:
        return u", word32, default=" + DecimalText(member.m_word32Default);
    case KindWord32Enum:
        return u", word32 enum, type=" + typeName + u", default=" +
               PrimaryNameOf(member.m_enumInfo, member.m_word32Default);
    case KindIpAddress:
        return u", IP address, default=" + IpAddressToWideString(member.m_word32Default);
    case KindByte:
        return u", byte, default=" + DecimalText(member.m_byteDefault);
    case KindByteEnum:
        return u", byte enum, type=" + typeName + u", default=" + PrimaryNameOf(member.m_enumInfo, member.m_byteDefault);
    case KindWideString:
        return u", string (Unicode), default=" + QuoteWideString(member.m_wideDefault);
    case KindNarrowString:
        return u", string (" + EncodingName(member.m_codePage) + u"), default=" +
               QuoteWideString(NarrowToWide(member.m_narrowDefault, member.m_codePage));
    case KindBufferString:
        return u", string (" + EncodingName(member.m_codePage) + u", nc), default=" +
               QuoteWideString(BufferToWide(member.m_bufferDefault, member.m_codePage));
    // Encrypted members have no default field. The fixed text matches SetDefaults, which empties
    // the stored form.
    case KindCryptString:
        return u", encrypted string (" + EncodingName(member.m_codePage) + u"), default=(empty)";
    case KindBinaryString:
        return u", binary string, default=\"" +
               HexEncodeBytes(reinterpret_cast<const BYTE*>(member.m_narrowDefault.data()),
                              static_cast<DWORD>(member.m_narrowDefault.size())) +
               u"\"";
    // The nested record is asked for its type name, so the pointer must be set for this kind.
    case KindNested:
        return u", " + member.m_nested->TypeName() + u" (query with .? for more info)";
    default:
        return u", unrecognized type";
    }
}

std::u16string FoldAndWrap(const std::u16string& text, DWORD width, DWORD indent)
{
    std::u16string out;
    FoldAndWrapText(out, text, width, indent, LineEnd);
    return out;
}

std::u16string RestrictedValuesLine(const std::u16string& expression)
{
    const std::u16string label = u"      Restricted values: ";
    // The label takes 25 characters, which leaves 78 - 25 = 53 for the expression. One of 54
    // characters, or one with a line break in it, goes below the label, wrapped to width 70 with
    // indent 8.
    if (expression.find(LineEnd) == NoIndex && expression.size() <= 78 - label.size())
        return label + expression + LineEnd;
    return label + LineEnd + FoldAndWrap(expression, 70, 8) + LineEnd;
}

// MemberMap::Insert enters a name in both the order list and the index, so a miss means the two
// have come apart. The return relies on Fail not coming back.
MemberInfo& IndexedMember(MemberMap& map, const std::u16string& name, InputParser& parser)
{
    MemberInfo* member = map.Find(name);
    if (!member)
        parser.Fail(u"Member '" + name + u"' is in order-vector but not in member-map");
    return *member;
}

size_t CountLineFeeds(const std::u16string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), u'\n'));
}

} // namespace

// A query is one of the table's signs, a primitive member, or a nested member with an optional
// dotted rest. Each dot hands the remainder to the nested record's own ProcessQuery, while
// memberPath collects the names passed so far. Failures leave through the parser.
void MemberMapEvaluator::ProcessQuery(const std::u16string& query, RootEvaluator& root,
                                      const std::u16string& memberPath, const std::u16string& indent,
                                      ExpressionResult& result)
{
    using Handler = std::u16string (MemberMapEvaluator::*)(InputParser&, RootEvaluator&, const std::u16string&,
                                                           const std::u16string&);
    static constexpr Verb<Handler> Verbs[] = {
        {u"?", &MemberMapEvaluator::DescribeMembersHelp},
        {u"*", &MemberMapEvaluator::ListValues},
        {u"%", &MemberMapEvaluator::ListValues},
    };
    InputParser parser(query, root, Context);
    // The whole query is compared, not its first word, so "*" matches only when it stands alone.
    // "proxy.*" is split below and reaches the nested record as "*".
    if (const Verb<Handler>* verb = FindVerb(Verbs, query)) {
        result.SetString((this->*verb->run)(parser, root, memberPath, indent));
        return;
    }
    parser.SplitVerb(u". \t");
    MemberInfo* member = GetMemberMap().Find(parser.m_verb);
    if (!member)
        parser.Fail(u"No member named '" + parser.m_verb + u"' was found");
    if (member->IsPrimitive()) {
        // A primitive member has to end the query; even a trailing space or tab is a delimiter and
        // is refused.
        if (parser.m_delimiter != 0)
            parser.Fail(u"Invalid characters following primitive member '" + parser.m_verb + u"'");
        QueryMemberValue(*member, parser, result);
        return;
    }
    if (member->m_kind != KindNested)
        parser.Fail(u"Member is known but is of an unrecognized type");
    const std::u16string path = JoinMemberPath(memberPath, member->m_name);
    // A nested member named alone has no single value. The answer is its full path, and
    // namesRecord tells this string apart from an ordinary text value.
    if (parser.m_delimiter == 0) {
        result.SetString(path);
        result.namesRecord = 1;
        return;
    }
    // The test for an empty rest has to come before front(), which needs at least one character.
    if (parser.m_delimiter != u'.' || parser.m_rest.empty() || IsLanguageSpace(parser.m_rest.front()))
        parser.Fail(u"Unrecognized trailing characters after member name");
    // The indent starts empty again, so the answer to "proxy.%" opens with its own "SetDefaults"
    // line, as for an outermost record.
    member->m_nested->ProcessQuery(parser.m_rest, root, path, std::u16string(), result);
}

// The member must be primitive and its field pointer set. Each kind is answered in a form that
// StoreValue takes for the same kind, which is what makes the "*" and "%" scripts usable as
// instructions.
void MemberMapEvaluator::QueryMemberValue(MemberInfo& member, InputParser& parser, ExpressionResult& result)
{
    switch (member.m_kind) {
    case KindBool:
        result.SetLiteral(*member.m_bool ? u"true" : u"false");
        return;
    case KindWord32:
        result.SetNumber(*member.m_word32);
        return;
    case KindByte:
        result.SetNumber(*member.m_byte);
        return;
    case KindWord32Enum:
    case KindByteEnum: {
        const DWORD value = member.m_kind == KindByteEnum ? *member.m_byte : *member.m_word32;
        std::u16string name;
        // A value without a primary name is given as its number. ListValues then looks for an
        // alternate name, because EnumValueOf would refuse that number when typed back.
        if (member.m_enumInfo && member.m_enumInfo->FindByValue(value, name))
            result.SetLiteral(name);
        else
            result.SetNumber(value);
        return;
    }
    case KindIpAddress:
        result.SetIpAddress(*member.m_word32);
        return;
    case KindWideString:
        result.SetString(*member.m_wide);
        return;
    case KindNarrowString:
        result.SetString(NarrowToWide(*member.m_narrow, member.m_codePage));
        return;
    case KindBufferString:
        result.SetString(BufferToWide(*member.m_buffer, member.m_codePage));
        return;
    case KindCryptString: {
        // Only the stored encrypted form is read, and nothing is decrypted. The "Crypt:" prefix
        // sends the text to the matching branch of StoreCryptString.
        const datavect<BYTE>& stored = member.m_crypt->encrypted;
        result.SetString(u"Crypt:" + HexEncodeBytes(stored.begin(), stored.size()));
        return;
    }
    case KindBinaryString:
        // The bytes are written as hexadecimal digits, the form that StoreValue decodes for this
        // kind.
        result.SetString(HexEncodeBytes(reinterpret_cast<const BYTE*>(member.m_narrow->data()),
                                        static_cast<DWORD>(member.m_narrow->size())));
        return;
    default:
        parser.Fail(u"Member is known but is of an unrecognized type");
    }
}

std::u16string MemberMapEvaluator::DescribeMembersHelp(InputParser& parser, RootEvaluator&, const std::u16string&,
                                                       const std::u16string&)
{
    std::u16string text = u"Supports *, %, ? queries and SetDefaults.\r\nMembers:\r\n";
    MemberMap& map = GetMemberMap();
    bool anySorted = false;
    bool anyUnique = false;
    // Keyed by type name, so an enumeration used by several members is described once, and the
    // descriptions come out in name order.
    std::map<std::u16string, const EnumInfo*> enums;
    for (const MemberMap::OrderEntry& entry : map.Order()) {
        if (entry.separator) {
            text += u"    ----------\r\n";
            continue;
        }
        const MemberInfo& member = IndexedMember(map, entry.name, parser);
        anySorted = anySorted || member.m_sortOrder;
        anyUnique = anyUnique || member.m_unique;
        // The name starts in the fifth column, after a space, the two flag places and another
        // space. A member "port" in both the sort order and the unique constraint begins " >!
        // port", and without flags "    port".
        text += std::u16string(u" ") + (member.m_sortOrder ? u">" : u" ") + (member.m_unique ? u"!" : u" ") + u" " +
                member.m_name + TypePart(member) + LineEnd;
        // A boolean member is not given an enumeration by its constructor, so the shared boolean
        // one stands in.
        const EnumInfo* info = member.m_kind == KindBool ? &BooleanEnumInfo::Instance() : member.m_enumInfo;
        if (info && (member.m_kind == KindBool || member.m_kind == KindWord32Enum || member.m_kind == KindByteEnum))
            enums.emplace(info->TypeName(), info);
        if (!member.m_restrictedValues.empty())
            text += RestrictedValuesLine(member.m_restrictedValues);
        if (!member.m_help.empty())
            text += u"      " + FoldAndWrap(member.m_help, 72, 6) + LineEnd;
    }
    // The legend explains only the flags that were printed above.
    if (anySorted || anyUnique) {
        text += u"Flags:\r\n";
        if (anySorted)
            text += u"  Members flagged '>' are part of sort order.\r\n";
        if (anyUnique)
            text += u"  Members flagged '!' are part of unique constraint.\r\n";
    }
    for (const auto& [typeName, info] : enums)
        text += info->DescribeType();
    return text;
}

// Each line is an instruction that MemberInstruction accepts, in member order. "*" lists every
// member. "%" leaves out those at their defaults and relies on the opening "SetDefaults" to
// restore them when the script is run.
std::u16string MemberMapEvaluator::ListValues(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                              const std::u16string& indent)
{
    const std::u16string& query = parser.Input();
    const bool changesOnly = query == u"%";
    // Only the outermost record, the one with an empty indent, writes this line. SetDefaults is
    // deep, so once is enough, and a second one inside a nested block would be redundant.
    std::u16string text = changesOnly && indent.empty() ? u"SetDefaults\r\n" : u"";
    MemberMap& map = GetMemberMap();
    for (const MemberMap::OrderEntry& entry : map.Order()) {
        if (entry.separator)
            continue;
        MemberInfo& member = IndexedMember(map, entry.name, parser);
        if (changesOnly && member.IsDefault())
            continue;
        if (member.m_kind == KindNested) {
            // The same sign is passed down, so a nested record lists all of its members or only
            // the changed ones, like this one.
            text += DescribeEvaluatorMembers(query, *member.m_nested, root, memberPath, indent, member.m_name);
            continue;
        }
        ExpressionResult value;
        // The value is fetched through the ordinary member query, so a script shows exactly what
        // asking for the member by name would give.
        ProcessQuery(member.m_name, root, memberPath, indent, value);
        // A value with only alternate names is written by one of them, so the line types back.
        std::u16string alternate;
        if (value.type == ExpressionResult::Number && member.m_enumInfo &&
            member.m_enumInfo->FindAnyName(value.value, alternate))
            value.SetLiteral(alternate);
        std::u16string valueText;
        value.ToString(valueText, true);
        text += indent + member.m_name + u" " + valueText + LineEnd;
    }
    return text;
}

std::u16string DescribeEvaluatorMembers(const std::u16string& query, Evaluator& nested, RootEvaluator& root,
                                        const std::u16string& memberPath, const std::u16string& indent,
                                        const std::u16string& name)
{
    const std::u16string path = JoinMemberPath(memberPath, name);
    ExpressionResult answer;
    // The deeper indent lines the answer up inside a With block. Being non-empty, it also keeps a
    // nested "%" answer from starting with "SetDefaults".
    nested.ProcessQuery(query, root, path, indent + u"  ", answer);
    if (answer.type != ExpressionResult::String)
        RaiseEvaluationErr(u"DescribeEvaluatorMembers: the equivalent of a '" + path + u"." + query +
                           u"' query returned with an invalid result type");
    // Each listed line ends in one line feed, so three members make a block and two become dotted
    // lines. A With block from a deeper level has at least five line feeds and therefore is not
    // taken apart below.
    if (CountLineFeeds(answer.text) >= 3)
        return indent + u"With " + name + u" {\r\n" + answer.text + indent + u"}\r\n";
    std::u16string text;
    // An answer without lines, such as "%" on an unchanged record, leaves nothing after trimming,
    // and the nested member adds no text.
    std::u16string rest = Trim(answer.text);
    while (!rest.empty()) {
        // Trim has removed the final CRLF, so the last line is found without one; substr then
        // takes all that remains and the loop ends.
        const size_t lineEnd = rest.find(LineEnd);
        const std::u16string line = rest.substr(0, lineEnd);
        rest = lineEnd == NoIndex ? std::u16string() : TrimLeft(rest.substr(lineEnd + 2));
        // The line's own indent is dropped because MemberInstruction refuses a space after the
        // dot. For the member "proxy", the answer line "  port 22" becomes "proxy.port 22" behind
        // the outer indent, and a further level puts its own name in front of that.
        text += indent + name + u"." + TrimLeft(line) + LineEnd;
    }
    return text;
}
