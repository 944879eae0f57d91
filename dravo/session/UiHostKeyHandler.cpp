/*
 * Decides whether the server's host key is accepted and tells the user about it. VerifyHostKey
 * parses the key, describes it, compares it with the stored one and, if the store does not settle
 * the matter, asks at the console; the answer is then carried out by the OnHostKey... methods. Two
 * members outlive a call: m_lastKey keeps a repeated key from being announced again, and
 * m_acceptedForSession carries the user's choice into later key exchanges. Refusal takes two
 * forms, a false result or an exception, depending on how it came about.
 */
#include "dravo/session/UiHostKeyHandler.h"

#include "dravo/session/SessionText.h"
#include "foundation/TextConversion.h"
#include "mulib/AccountNames.h"
#include "ssh2/sshlib/SshErrors.h"

#include <cryptopp/cryptlib.h>

namespace ClientLib {

bool UiHostKeyHandler::VerifyHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string&, bool reExchange)
{
    // Held by pointer so that the entry can be built inside the try block and still be used after
    // it.
    std::unique_ptr<HostKeyEntry> entry;
    try {
        entry = std::make_unique<HostKeyEntry>(GetHost(), GetPort(), keyBlob);
        if (!entry->IsValid())
            throw CryptoPP::InvalidArgument("invalid host key");
        // The result is dropped here; the call is made so that an InvalidArgument it throws
        // becomes a disconnect like that of an invalid key.
        entry->GetInfo();
    } catch (const CryptoPP::InvalidArgument& e) {
        throw SSH::CauseToDisconnect(SSH::DisconnectByApplication, e.what(), "en");
    }
    // Compared before m_lastKey is overwritten. It means "differs from the previous key this
    // object saw", not "missing from the store": the first key counts as new even if it is stored,
    // and the same key in a later exchange does not.
    const bool isNew = keyBlob != m_lastKey;
    DescribeHostKey(*entry, isNew);
    m_lastKey = keyBlob;

    const int known = IsHostKeyKnown(*entry);
    if (known == 0)
        return true;
    if (reExchange) {
        OnHostKeyAutoAccepted(*entry);
        return true;
    }
    // Without a way to ask, an unknown or changed key is refused by the plain false result,
    // whereas a user's Cancel leaves through the exception of OnHostKeyRejected.
    if (!CanPrompt())
        return false;
    try {
        switch (PromptHostKey(*entry, known == 2)) {
        case AcceptSave:
            m_acceptedForSession = false;
            OnHostKeyAcceptedSave(*entry);
            return true;
        case AcceptOnce:
            m_acceptedForSession = true;
            OnHostKeyAcceptedOnce(*entry);
            return true;
        default:
            OnHostKeyRejected(*entry);
            return false;
        }
    } catch (const BreakHostKeyVerify&) {
        // Input ended before an answer came. The UserExit thrown for a Cancel is not caught here
        // and passes on to the caller.
        return false;
    }
}

std::shared_ptr<HostKeyStore> UiHostKeyHandler::GetHostKeyStore()
{
    return std::make_shared<HostKeyStore>(HostKeyStorePath);
}

// Loads the entry stored under the same reference and compares the key blobs: equal gives 0,
// different gives 2. If nothing can be loaded the key counts as unknown, so a lookup failure
// cannot make a key pass as known.
int UiHostKeyHandler::IsHostKeyKnown(const HostKeyEntry& entry)
{
    try {
        const HostKeyReference reference(entry);
        std::shared_ptr<HostKeyStore> store = GetHostKeyStore();
        HostKeyEntry stored;
        store->Load(stored, reference);
        return stored.GetBlob() == entry.GetBlob() ? 0 : 2;
    } catch (const CryptoPP::InvalidArgument&) {
        // This handler has to stand before the one for std::exception, from which InvalidArgument
        // derives; otherwise these cases would print the lookup warning as well.
        return 1;
    } catch (const std::exception& e) {
        OnHostKeyLookupFailed(entry, e);
        return 1;
    }
}

void UiHostKeyHandler::SaveHostKey(const HostKeyEntry& entry, bool automatic)
{
    try {
        // The caller's entry is const, so the acceptance note goes into a copy, converted from the
        // code page to UTF-8.
        HostKeyEntry copy(entry);
        CodePageToUtf8(GetAcceptanceNote(automatic), copy.comment);
        GetHostKeyStore()->Save(copy);
    } catch (const std::exception& e) {
        OnHostKeySaveFailed(entry, e, automatic);
        // Skips the success message. The failure stays a warning: the key remains accepted for
        // this connection although it was not stored.
        return;
    }
    OnHostKeySaved(entry, automatic);
}

// For account "user1" and application "dravo" the note is "Accepted automatically by dravo on
// behalf of user1." or, after a prompt, "Accepted by user1 in dravo."; without an application name
// the "by dravo" or "in dravo" part drops out.
cpstring UiHostKeyHandler::GetAcceptanceNote(bool automatic)
{
    const widestring account = GetCurrentAccountName(1);
    const widestring app = ToWideString(GetApplicationName());
    widestring note;
    if (automatic) {
        note = u"Accepted automatically";
        if (!app.empty())
            note.append(u" by ").append(app);
        note.append(u" on behalf of ").append(account).append(u".");
    } else {
        note = u"Accepted by ";
        note.append(account);
        if (!app.empty())
            note.append(u" in ").append(app);
        note.append(u".");
    }
    return ToCodePageString(note, GetACP());
}

void UiHostKeyHandler::OnHostKeyAutoAccepted(const HostKeyEntry& entry)
{
    // A key accepted for the session is still missing from the store when keys are exchanged
    // again. The flag stops that later exchange from saving what the user chose not to save.
    if (!m_acceptedForSession && CanSaveHostKeys())
        SaveHostKey(entry, true);
}

void UiHostKeyHandler::OnHostKeyRejected(const HostKeyEntry&)
{
    throw SSH::UserExit();
}

void UiHostKeyHandler::OnHostKeyAcceptedSave(const HostKeyEntry& entry)
{
    if (CanSaveHostKeys())
        SaveHostKey(entry, false);
}

void UiHostKeyHandler::OutHostKeyReceived(const widestring& text, bool isNew)
{
    // A key equal to the previous one is still described, but its text ends here unprinted.
    if (isNew)
        m_console.WriteMessage(text, MessageInfo);
}

void UiHostKeyHandler::OnHostKeyReceived(const widestring& description, bool isNew)
{
    widestring text(isNew ? u"New host key received. " : u"Host key received. ");
    text.append(description);
    OutHostKeyReceived(text, isNew);
}

void UiHostKeyHandler::DescribeHostKey(const HostKeyEntry& entry, bool isNew)
{
    const SshPublicKeyInfo& info = *entry.GetInfo();
    const std::string text = "Algorithm: " + info.algorithm + ", Size: " + std::to_string(info.sizeInBits) +
                             " bits, MD5 Fingerprint: " + info.md5Fingerprint + ", Bubble-Babble: " +
                             info.bubbleBabble + ".";
    OnHostKeyReceived(WideFromAnsi(text), isNew);
}

void UiHostKeyHandler::OnHostKeyLookupFailed(const HostKeyEntry&, const std::exception& e)
{
    widestring text(u"Host key lookup failed. Reason: ");
    text.append(MakeSentence(WideFromAnsi(e.what()), SentenceAll));
    OutHostKeyLookupFailed(text);
}

void UiHostKeyHandler::OnHostKeySaveFailed(const HostKeyEntry&, const std::exception& e, bool automatic)
{
    widestring text(automatic ? u"Auto-saving host key failed." : u"Saving host key failed.");
    text.append(u" Reason: ").append(MakeSentence(WideFromAnsi(e.what()), SentenceAll));
    OutHostKeySaveFailed(text);
}

void UiHostKeyHandler::OnHostKeySaved(const HostKeyEntry&, bool automatic)
{
    OutHostKeySaved(automatic ? u"Host key auto-saved successfully." : u"Host key saved successfully.");
}

// Writes the explanation once, then repeats just the choice line until a valid letter is entered.
// The result is one of the Answer values; end of input leaves by exception instead.
int UiHostKeyHandler::PromptHostKey(const HostKeyEntry& entry, bool changed)
{
    const SshPublicKeyInfo& info = *entry.GetInfo();
    ColoredText question;
    AppendHeading(question, u"Host Identification Confirmation");
    if (changed) {
        AppendColoured(question, 1, u"HOST IDENTIFICATION CHANGED");
        AppendColoured(question, 0,
            u"\n\nEither the host's key has changed, or somebody is eavesdropping\non your connection. ");
        AppendColoured(question, 1, u"Session security may be compromised");
        AppendColoured(question, 0,
            u".\n\nPlease contact the server's administrator and verify the received key.\nAccepting the host key "
            u"without verification is ");
    } else {
        AppendColoured(question, 1, u"New host identification");
        AppendColoured(question, 0,
            u"\n\nEither the connection to this host is being established for the first time\nor the host key has "
            u"been removed from, or never saved to the database.\n\nPlease contact the server's administrator and "
            u"verify the received key.\nAccepting the host key without verification is ");
    }
    AppendColoured(question, 1, u"not recommended");
    AppendColoured(question, 0, u".\n\nConnecting to ");
    AppendColoured(question, 1, ToWideString(GetHost()));
    AppendColoured(question, 0, u":");
    AppendColoured(question, 1, WideNumber(GetPort()));
    AppendColoured(question, 0, u"\n\nHost key algorithm: ");
    AppendColoured(question, 1, WideFromAnsi(info.algorithm));
    AppendColoured(question, 0, u", size: ");
    AppendColoured(question, 1, WideNumber(info.sizeInBits));
    AppendColoured(question, 0, u" bits.\n\n");
    AppendColoured(question, 1, u"MD5 Fingerprint");
    AppendColoured(question, 0, u":\n");
    AppendColoured(question, 0, WideFromAnsi(info.md5Fingerprint + "\n\n"));
    AppendColoured(question, 1, u"Bubble-Babble");
    AppendColoured(question, 0, u":\n");
    AppendColoured(question, 0, WideFromAnsi(info.bubbleBabble + "\n\n"));
    m_console.Write(question);

    // Read once, so that the letters offered and the letters accepted below agree. With saving the
    // line is "Accept and (S)ave/(A)ccept for This Session/(C)ancel (S/A/C)? ", without it
    // "(A)ccept/(C)ancel (A/C)? ".
    const bool save = CanSaveHostKeys();
    ColoredText choice;
    if (save) {
        AppendColoured(choice, 0, u"Accept and (");
        AppendColoured(choice, 1, u"S");
        AppendColoured(choice, 0, u")ave/(");
    } else
        AppendColoured(choice, 0, u"(");
    AppendColoured(choice, 1, u"A");
    AppendColoured(choice, 0, save ? u")ccept for This Session/(" : u")ccept/(");
    AppendColoured(choice, 1, u"C");
    AppendColoured(choice, 0, u")ancel (");
    if (save) {
        AppendColoured(choice, 1, u"S");
        AppendColoured(choice, 0, u"/");
    }
    AppendColoured(choice, 1, u"A");
    AppendColoured(choice, 0, u"/");
    AppendColoured(choice, 1, u"C");
    AppendColoured(choice, 0, u")? ");
    for (;;) {
        widestring line;
        if (!m_console.ReadLine(line, false, choice)) {
            m_console.Write(ColoredText{u"\n", {}, false, 0});
            throw BreakHostKeyVerify();
        }
        // There is no default: a bare Enter or a word such as "yes" brings the choice line back.
        if (line.size() != 1)
            continue;
        const char16_t c = line[0];
        // S counts when saving was offered; otherwise it is ignored like other letters. The final
        // AcceptSave below can therefore be reached with S alone.
        if (c == u'A' || c == u'a' || c == u'C' || c == u'c' || (save && (c == u'S' || c == u's'))) {
            m_console.Write(ColoredText{u"\n", {}, false, 0});
            return c == u'A' || c == u'a' ? AcceptOnce : c == u'C' || c == u'c' ? Cancel : AcceptSave;
        }
    }
}

} // namespace ClientLib
