/*
 * Runs a password member whose secret is set by instruction and read back only in protected form,
 * as hex. ProcessInstruction looks up a handler by verb: Set evaluates its argument, converts it
 * to the member's code page and passes the bytes to the virtual SetPlaintext, while Crypt decodes
 * hex and goes through SetCiphertext with a way back. The base class resets and tests the state
 * through StoredBytes, the one vector that each of the two derived classes supplies. An empty
 * vector means "not set". ScriptQuery writes the state as a Crypt instruction that the same class
 * can take in again.
 */
#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"

#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/evaluator/VerbTable.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/DuDarRandom.h"

namespace {

constexpr const char16_t* Context = u"PasswordEvaluator";

const std::u16string HelpText =
    u"Instructions:\r\n"
    u"  Set <plaintext>, plaintext = the password to set\r\n"
    u"  Crypt <ciphertext>, ciphertext = the ciphertext to set\r\n"
    u"Queries:\r\n"
    u"  Crypt - retrieves the password in ciphertext\r\n";

// A byte vector that overwrites every block it gives up.
struct WipedBytes {
    // Set before any data arrives, so that blocks released later go through the callback.
    WipedBytes() { bytes.set_free_callback(WipeWithRandom); }
    datavect<BYTE> bytes;
};

// The argument's own evaluation errors pass unchanged; a wrong type fails through the parser.
const std::u16string& StringArgument(InputParser& parser, RootEvaluator& root)
{
    // Value context turns a bare word such as abc into a Literal, which the type test refuses. A
    // password must therefore be quoted, or be a $ query that yields a string.
    root.EvaluateExpression(parser.m_rest, parser.m_result, RootEvaluator::ValueContext);
    if (parser.m_result.type != ExpressionResult::String)
        parser.Fail(u"Invalid argument type");
    // The reference points into the parser's own result, so it holds only while the parser lives
    // and is not used for another evaluation.
    return parser.m_result.text;
}

widestring ErrorText(const char16_t* owner, ErrorInfo& errors)
{
    const DuDarString info = errors.Format(", ");
    const std::u16string text = std::u16string(owner) + u": " + BytesToWide(info.c_str(), info.size(), GetACP());
    return widestring(text.data(), static_cast<DWORD>(text.size()));
}

// Replaces a stored-bytes vector by a copy of bytes; false when the copy cannot be allocated.
bool ReplaceBytes(datavect<BYTE>& stored, const BYTE* bytes, DWORD count)
{
    // The old content is dropped before the copy is tried. Therefore bytes must not point into
    // stored, and a caller that may need the old value has to copy it first, as SetFromCrypt does.
    stored.resize(0);
    return stored.assign(bytes, count) == 0;
}

} // namespace

std::u16string PasswordEvaluator::Summary() const
{
    return IsDefault() ? u"not set" : u"set";
}

void PasswordEvaluator::SetDefaults(bool)
{
    // The stored bytes are all there is to reset, so the flag makes no difference. The code page
    // stays.
    StoredBytes().resize(0);
}

bool PasswordEvaluator::IsDefault() const
{
    return StoredBytes().empty();
}

void PasswordEvaluator::CheckCopyableFrom(const PasswordEvaluator& other) const
{
    // The code page decides which bytes a text became before it was protected, so a stored form
    // has no agreed meaning under another one. Both assignment operators call this before they
    // touch their own bytes, so a refused copy leaves the target as it was.
    if (m_codePage != other.m_codePage)
        throw WException(widestring(u"PasswordEvaluator: unable to copy from object with different code page"));
}

std::u16string PasswordEvaluator::StoredHex() const
{
    return HexEncodeBytes(CiphertextData(), CiphertextSize());
}

void PasswordEvaluator::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    using Handler = void (PasswordEvaluator::*)(InputParser&, RootEvaluator&);
    // Handlers run through a member pointer, so each one needs this signature even if it ignores
    // the arguments, as SetDefaultsInstruction does.
    static constexpr Verb<Handler> Verbs[] = {
        {u"SetDefaults", &PasswordEvaluator::SetDefaultsInstruction},
        {u"Set", &PasswordEvaluator::SetInstruction},
        {u"Crypt", &PasswordEvaluator::CryptInstruction},
    };
    InputParser parser(instruction, root, Context);
    // Set "abc" is cut at the first blank into the verb Set and the rest "abc", which
    // StringArgument evaluates later.
    parser.SplitVerb(u" \t");
    const Verb<Handler>* verb = FindVerb(Verbs, parser.m_verb);
    // The dereference below relies on Fail not returning.
    if (verb == nullptr)
        parser.Fail(u"Could not be interpreted");
    (this->*verb->run)(parser, root);
}

void PasswordEvaluator::SetDefaultsInstruction(InputParser&, RootEvaluator&)
{
    SetDefaults(true);
}

void PasswordEvaluator::SetInstruction(InputParser& parser, RootEvaluator& root)
{
    const std::u16string& plaintext = StringArgument(parser, root);
    datavect<char> converted;
    if (WideToSecretBytes(plaintext, m_codePage, converted) != 0)
        parser.Fail(u"Allocation failed");
    // The count is in converted bytes, not in characters of the plaintext, and can differ from it
    // in a multi-byte code page.
    SetPlaintext(reinterpret_cast<const BYTE*>(converted.begin()), converted.size());
}

void PasswordEvaluator::CryptInstruction(InputParser& parser, RootEvaluator& root)
{
    SetFromCrypt(StringArgument(parser, root), parser);
}

// A refused form is reported and the previous stored bytes are put back.
void PasswordEvaluator::SetFromCrypt(const std::u16string& hex, const InputParser& parser)
{
    const std::string decoded = HexDecodeText(hex);
    WipedBytes previous;
    // Copied first because SetCiphertext overwrites the stored bytes even when it then refuses
    // them. For example, with 36 bytes stored in an irreversible member, a Crypt of 20 bytes
    // replaces them, returns false, and the 36 bytes come back from this copy.
    if (previous.bytes.assign(CiphertextData(), CiphertextSize()) != 0)
        parser.Fail(u"Allocation failed");
    if (SetCiphertext(reinterpret_cast<const BYTE*>(decoded.data()), static_cast<DWORD>(decoded.size())))
        return;
    if (!ReplaceBytes(StoredBytes(), previous.bytes.begin(), previous.bytes.size()))
        parser.Fail(u"Allocation failed");
    // Raised only after the old bytes are back, since Fail ends the call. Any false from
    // SetCiphertext ends up here, including a failed allocation inside it.
    parser.Fail(u"Ciphertext validation failed");
}

void PasswordEvaluator::ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string&,
                                     const std::u16string& indent, ExpressionResult& result)
{
    using Handler = std::u16string (PasswordEvaluator::*)(const std::u16string& indent) const;
    static constexpr Verb<Handler> Verbs[] = {
        {u"?", &PasswordEvaluator::HelpQuery},
        {u"*", &PasswordEvaluator::ScriptQuery},
        {u"%", &PasswordEvaluator::ChangesQuery},
        {u"Crypt", &PasswordEvaluator::CryptQuery},
    };
    InputParser parser(query, root, Context);
    // The whole query text is looked up, without SplitVerb, because these queries take no
    // argument.
    const Verb<Handler>* verb = FindVerb(Verbs, query);
    if (verb == nullptr)
        parser.Fail(u"Could not be interpreted");
    result.SetString((this->*verb->run)(indent));
}

std::u16string PasswordEvaluator::HelpQuery(const std::u16string&) const
{
    return HelpText;
}

std::u16string PasswordEvaluator::ScriptQuery(const std::u16string& indent) const
{
    // The line can be fed back as an instruction. An unset password gives an empty string in
    // quotes, which both derived classes accept as "not set".
    return indent + u"Crypt \"" + StoredHex() + u"\"\r\n";
}

std::u16string PasswordEvaluator::ChangesQuery(const std::u16string& indent) const
{
    if (!IsDefault())
        return ScriptQuery(indent);
    // A nested listing, which has an indent, leaves an unset password out. Without an indent the
    // member itself was asked, and SetDefaults is the instruction that recreates its state.
    return indent.empty() ? u"SetDefaults\r\n" : u"";
}

std::u16string PasswordEvaluator::CryptQuery(const std::u16string&) const
{
    return StoredHex();
}

void PasswordEvaluator::RefreshControls(INT mode)
{
    // The reset comes before the base class refreshes, so that the refresh works on the new state.
    // OnLoadDefaults passes 1 to take this path.
    if (mode != 0)
        SetDefaults(true);
    Evaluator::RefreshControls(mode);
}

void PasswordEvaluator::OnLoadDefaults(UINT) { RefreshControls(1); }
bool PasswordEvaluator::HasOwnWindow() const { return true; }

// CryptBlock is built afresh instead of copied, so only the code page and the encrypted bytes come
// from the source. No code page check is needed, as the new object adopts the source's.
ReversiblePasswordEvaluator::ReversiblePasswordEvaluator(const ReversiblePasswordEvaluator& other)
    : PasswordEvaluator(other.CodePage()), CryptBlock()
{
    encrypted = other.encrypted;
}

std::u16string ReversiblePasswordEvaluator::TypeName() const
{
    return u"password (reversible)";
}

void ReversiblePasswordEvaluator::SetPlaintext(const BYTE* bytes, DWORD count)
{
    ErrorInfo errors;
    bool protectedOk = plain.assign(bytes, count) == 0;
    if (!protectedOk)
        errors.AddError("Allocation failed");
    // The short circuit keeps a failed copy of the plaintext from being encrypted.
    protectedOk = protectedOk && SetCryptFromPlain(errors);
    // Emptied before the outcome is looked at, so the plaintext does not stay in the member on
    // either path.
    plain.resize(0);
    if (!protectedOk) {
        // After a failure the member reads as "not set" instead of keeping an earlier password
        // that the caller meant to replace.
        encrypted.resize(0);
        throw CryptBlockError(ErrorText(u"ReversiblePasswordEvaluator", errors));
    }
}

bool ReversiblePasswordEvaluator::SetCiphertext(const BYTE* bytes, DWORD count)
{
    if (!ReplaceBytes(encrypted, bytes, count))
        return false;
    // On false the refused bytes remain stored, so the caller has to restore the old ones.
    return ValidateCrypt();
}

const BYTE* ReversiblePasswordEvaluator::CiphertextData() const
{
    return encrypted.begin();
}

DWORD ReversiblePasswordEvaluator::CiphertextSize() const
{
    return encrypted.size();
}

ReversiblePasswordEvaluator& ReversiblePasswordEvaluator::operator=(const ReversiblePasswordEvaluator& other)
{
    CheckCopyableFrom(other);
    encrypted = other.encrypted;
    return *this;
}

IrreversiblePasswordEvaluator::IrreversiblePasswordEvaluator(const IrreversiblePasswordEvaluator& other)
    : PasswordEvaluator(other.CodePage())
{
    buffer = other.buffer;
}

std::u16string IrreversiblePasswordEvaluator::TypeName() const
{
    return u"password (irreversible)";
}

void IrreversiblePasswordEvaluator::SetPlaintext(const BYTE* bytes, DWORD count)
{
    ErrorInfo errors;
    if (!Derive(bytes, count, errors))
        throw IrreversiblePasswordError(ErrorText(u"IrreversiblePasswordEvaluator", errors));
}

bool IrreversiblePasswordEvaluator::SetCiphertext(const BYTE* bytes, DWORD count)
{
    if (!ReplaceBytes(buffer, bytes, count))
        return false;
    // A one-way form cannot be decrypted as a test, so the length alone decides. Zero bytes stand
    // for "not set".
    return count == 0 || count == StoredSize;
}

const BYTE* IrreversiblePasswordEvaluator::CiphertextData() const
{
    return buffer.begin();
}

DWORD IrreversiblePasswordEvaluator::CiphertextSize() const
{
    return buffer.size();
}

IrreversiblePasswordEvaluator& IrreversiblePasswordEvaluator::operator=(const IrreversiblePasswordEvaluator& other)
{
    CheckCopyableFrom(other);
    buffer = other.buffer;
    return *this;
}
