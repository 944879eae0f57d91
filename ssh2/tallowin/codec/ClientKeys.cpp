/*
 * Keeps a list of public keys and carries out the text instructions and queries that change or
 * print it. InputParser splits the input into a verb and a rest, whose evaluated value serves as
 * hex text, file name or key selector. Add and Import look up the blob with FindKey before they
 * append to m_keys. Erase and Info both select through Matching, so the same argument picks the
 * same keys in either.
 */
#include "ssh2/tallowin/codec/ClientKeys.h"

#include "ssh2/tallowin/codec/ImportedKeys.h"
#include "foundation/ReadFileLimited.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/SecureZero.h"

#include <new>
#include <optional>

namespace {

constexpr const char16_t* Context = u"ClientKeys";

const std::u16string HelpText =
    u"Instructions:\r\n"
    u"  Add <hex>, hex = complete hex-encoded client key info\r\n"
    u"  Import <filename> - import public key from file\r\n"
    u"  Erase <nr|searchString> - removes matching keys\r\n"
    u"  Clear - removes all keys\r\n"
    u"Queries:\r\n"
    u"  Info [<nr|searchString>] - lists info for all or matching keys\r\n";

// For exception texts, which are narrow and read here in the ANSI code page; key comments are
// UTF-8 and go through Utf8Text instead.
std::u16string AnsiText(const char* text)
{
    return BytesToWide(text, static_cast<DWORD>(std::char_traits<char>::length(text)), GetACP());
}

std::u16string Utf8Text(const std::string& text)
{
    return BytesToWide(text.data(), static_cast<DWORD>(text.size()), CodePageUtf8);
}

// Takes the text by value because CharLowerBuffW changes the buffer in place.
std::u16string LowerCase(std::u16string text)
{
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::u16string ArgumentText(const ExpressionResult& value)
{
    std::u16string text;
    value.ToString(text, false);
    return text;
}

// The hexadecimal text's bytes; the intermediate text is wiped.
CryptoPP::SecByteBlock HexBytes(const std::u16string& hex)
{
    std::string decoded = HexDecodeText(hex);
    CryptoPP::SecByteBlock bytes(reinterpret_cast<const BYTE*>(decoded.data()), decoded.size());
    // A std::string does not clear its memory when it is destroyed, while SecByteBlock does, so
    // only this copy needs wiping by hand.
    SecureZero(decoded.data(), decoded.size());
    return bytes;
}

} // namespace

// Starts with no keys and goes through the assignment, so running out of memory while the keys are
// copied is recorded in the new list instead of thrown.
ClientKeys::ClientKeys(const ClientKeys& other)
{
    *this = other;
}

ClientKeys& ClientKeys::operator=(const ClientKeys& other)
{
    if (this == &other)
        return *this;
    OwnWindowEvaluator::operator=(other);
    // A failure already recorded here wins over the source's, and either one ends the assignment
    // before the keys are touched.
    if (m_allocFailure == 0)
        m_allocFailure = other.m_allocFailure;
    if (m_allocFailure != 0)
        return *this;
    try {
        // The copy is built aside and then swapped in, so a bad_alloc can only strike while m_keys
        // is still whole.
        std::vector<ClientKey> keys(other.m_keys);
        m_keys.swap(keys);
    } catch (const std::bad_alloc&) {
        m_allocFailure = static_cast<DWORD>(other.m_keys.size() * sizeof(ClientKey));
    }
    return *this;
}

std::u16string ClientKeys::TypeName() const { return u"client public keys"; }

std::u16string ClientKeys::Summary() const
{
    return m_keys.size() == 1 ? u"1 key" : DecimalText(static_cast<DWORD>(m_keys.size())) + u" keys";
}

void ClientKeys::SetDefaults(bool)
{
    m_keys.clear();
}

bool ClientKeys::IsDefault() const
{
    return m_keys.empty();
}

// Only the blob bytes decide: records that differ in comment, insert time or version still count
// as the same key. The search is linear.
int ClientKeys::FindKey(const CryptoPP::SecByteBlock& keyBlob) const
{
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].GetKeyBlob() == keyBlob)
            return static_cast<int>(i);
    return -1;
}

// Verbs are compared exactly, including letter case. Add and Import always evaluate the rest of
// the line, Erase only when there is one, and Clear ignores it.
void ClientKeys::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    InputParser parser(instruction, root, Context);
    parser.SplitVerb(u" \t");
    const std::u16string& verb = parser.m_verb;
    if (verb == u"Add") {
        parser.EvaluateRest();
        AddKey(ArgumentText(parser.m_result), parser);
    } else if (verb == u"Import") {
        parser.EvaluateRest();
        ImportKeys(ArgumentText(parser.m_result), parser);
    } else if (verb == u"Erase") {
        if (!parser.m_rest.empty())
            parser.EvaluateRest();
        // Erase without an argument passes null, which selects all keys and so empties the list as
        // Clear does.
        const std::vector<bool> matching = Matching(parser.m_rest.empty() ? nullptr : &parser.m_result);
        // The surviving keys keep their order but move up: after erasing key 1 of 0, 1 and 2, the
        // former key 2 answers to number 1.
        std::vector<ClientKey> kept;
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (!matching[i])
                kept.push_back(m_keys[i]);
        m_keys.swap(kept);
    } else if (verb == u"Clear") {
        m_keys.clear();
    } else {
        parser.Fail(u"Could not be interpreted");
    }
}

// Decodes into a local key and appends it only after the strict check and the duplicate search, so
// a refused Add leaves the list unchanged.
void ClientKeys::AddKey(const std::u16string& hex, const InputParser& parser)
{
    const CryptoPP::SecByteBlock record = HexBytes(hex);
    ClientKey key;
    std::optional<std::u16string> failure;
    try {
        key.Decode(record.data(), record.size(), KeyBlobCheck::Strict);
    } catch (const std::exception& error) {
        // AnsiText makes its own copy, so the reason outlives the exception and can be raised
        // through Fail, which adds the input to it.
        failure = AnsiText(error.what());
    }
    if (failure)
        parser.Fail(*failure);
    if (FindKey(key.GetKeyBlob()) >= 0)
        parser.Fail(u"An identical key is already in the list");
    m_keys.push_back(key);
}

// Reading and parsing the file fill only a local ImportedKeys; m_keys is first touched once the
// file has yielded at least one key.
void ClientKeys::ImportKeys(const std::u16string& fileName, const InputParser& parser)
{
    ImportedKeys imported;
    std::optional<std::u16string> failure;
    try {
        // The path is opened under its ANSI form, so the name is converted to that code page
        // first.
        const std::string ansiName = WideToStdString(fileName, GetACP());
        const cpstring path(ansiName.data(), static_cast<DWORD>(ansiName.size()), GetACP());
        KeyImportOptions everyFormat;
        CryptoPP::SecByteBlock content;
        ReadWholeFileByPath(content, path, KeyFileSizeLimit, true);
        imported.Import(content, everyFormat);
    } catch (const TException& error) {
        failure = WideMessageOf(error);
    } catch (const std::exception& error) {
        failure = AnsiText(error.what());
    }
    if (failure)
        parser.Fail(*failure);
    if (imported.keys.empty())
        parser.Fail(u"No keys imported");
    for (const ClientKey& key : imported.keys) {
        // The search covers the keys appended in earlier rounds of this loop too, so a file that
        // holds the same key twice is refused at the second one.
        if (FindKey(key.GetKeyBlob()) >= 0)
            parser.Fail(u"Key is already in the list - MD5: " + Widen(key.GetMd5Fingerprint()));
        m_keys.push_back(key);
    }
}

std::vector<bool> ClientKeys::Matching(const ExpressionResult* argument) const
{
    std::vector<bool> matching(m_keys.size(), argument == nullptr);
    if (argument == nullptr)
        return matching;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (argument->type == ExpressionResult::Number)
            matching[i] = argument->value == i;
        else if (argument->type == ExpressionResult::String)
            matching[i] = ClientKeyMatches(argument->text, m_keys[i]);
    return matching;
}

// Writes one Add instruction per key in list order. The hex is the full record, so comment, insert
// time and trailing bytes come back when the script is run.
std::u16string ClientKeys::KeyScript(const std::u16string& indent) const
{
    std::u16string script;
    for (const ClientKey& key : m_keys) {
        const CryptoPP::SecByteBlock record = key.Encode();
        script += indent + u"Add \"" + HexEncodeBytes(record.data(), static_cast<DWORD>(record.size())) + u"\"\r\n";
    }
    return script;
}

// Numbers the keys by their position in the whole list, not among the matches, so a number shown
// here can be given to Erase. GetInfo may raise for a blob it cannot parse; ProcessQuery turns
// that into a refusal.
std::u16string ClientKeys::KeyInfo(const ExpressionResult* argument) const
{
    const std::vector<bool> matching = Matching(argument);
    std::u16string text;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (!matching[i])
            continue;
        const ClientKey& key = m_keys[i];
        const SshPublicKeyInfo info = key.GetInfo();
        text += u"Key " + DecimalText(static_cast<DWORD>(i)) + u", Algorithm: " + Widen(info.algorithm) +
                u", Size: " + DecimalText(info.sizeInBits) + u"\r\n";
        text += u"  MD5: " + Widen(info.md5Fingerprint) + u"\r\n";
        text += u"  B-B: " + Widen(info.bubbleBabble) + u"\r\n";
        text += u"  Insert time: " + Widen(key.GetInsertTimeText(DateTimeInfo::Seconds)) + u"\r\n";
        text += u"  Comment: " + Utf8Text(key.GetComment()) + u"\r\n";
    }
    return text;
}

void ClientKeys::ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string&,
                              const std::u16string& indent, ExpressionResult& result)
{
    InputParser parser(query, root, Context);
    if (query == u"?") {
        result.SetString(HelpText);
    } else if (query == u"%") {
        result.SetString((indent.empty() ? u"SetDefaults\r\n" : u"") + KeyScript(indent));
    } else if (query == u"*") {
        // Clear comes first at any indent, so running this script replaces the keys a list already
        // has instead of adding to them.
        result.SetString(indent + u"Clear\r\n" + KeyScript(indent));
    } else {
        parser.SplitVerb(u" \t");
        if (parser.m_verb != u"Info")
            parser.Fail(u"Could not be interpreted");
        // Answered before the argument is evaluated, so with an empty list even a faulty argument
        // gives "No keys".
        if (m_keys.empty()) {
            result.SetString(u"No keys");
            return;
        }
        if (!parser.m_rest.empty())
            parser.EvaluateRest();
        std::optional<std::u16string> failure;
        try {
            result.SetString(KeyInfo(parser.m_rest.empty() ? nullptr : &parser.m_result));
        } catch (const std::exception& error) {
            failure = AnsiText(error.what());
        }
        if (failure)
            parser.Fail(*failure);
    }
}

bool ClientKeyMatches(const std::u16string& search, const ClientKey& key)
{
    // Both sides are lower-cased, so "LAPTOP" finds the comment "Home laptop". An empty search
    // text is found at the start of any text and therefore matches.
    const std::u16string needle = LowerCase(search);
    const SshPublicKeyInfo info = key.GetInfo();
    const std::u16string texts[] = {Utf8Text(key.GetComment()), Widen(info.algorithm), Widen(info.md5Fingerprint),
                                    Widen(info.bubbleBabble)};
    for (const std::u16string& text : texts)
        if (LowerCase(text).find(needle) != std::u16string::npos)
            return true;
    return false;
}
