/*
 * Builds the login menu from the methods the server offers and turns the key the user types into a
 * method object filled with what it needs. AskForMethod builds and writes the menu, then
 * AskMethodChoice reads keys until one is settled. The menu ties the steps together: keys maps a
 * typed key to an index in methods, and the follow-up questions store their answers in that same
 * object. While the menu is built, priorities compete for the default that an empty answer
 * selects. A null result means the user cancelled; end of input at the method prompt throws
 * instead.
 */
#include "dravo/session/MethodMenu.h"

#include "clientcfg/UserAuthMethods.h"
#include "dravo/session/SessionAuthenticator.h"
#include "dravo/session/SessionText.h"
#include "foundation/TextConversion.h"
#include "mulib/Secur32Dll.h"

namespace {

widestring Join(const widestring& a, const widestring& b)
{
    widestring joined(a);
    joined.append(b);
    return joined;
}

std::string Bytes(const widestring& text)
{
    const utf8string utf8 = ToUtf8String(text);
    return std::string(utf8.begin(), utf8.end());
}

// The menu under construction and its default's priority.
struct Builder {
    MethodMenu& menu;
    // Zero stands for no default yet, so a priority has to be positive to count.
    int priority = 0;

    // [1] key, before, [1] letter, after; the method keyed.
    void Entry(const widestring& key, const widestring& before, const widestring& letter, const widestring& after,
               SSH::UserAuthMethodPtr method)
    {
        AppendColoured(menu.text, 1, key);
        AppendColoured(menu.text, 0, before);
        AppendColoured(menu.text, 1, letter);
        AppendColoured(menu.text, 0, after);
        // The index is taken before the push, so it is that of the method added next; swapping the
        // two lines would make each key point one past its method.
        menu.keys[key] = menu.methods.size();
        menu.methods.push_back(std::move(method));
    }
    // The highest priority wins whatever the order of the calls, and on a tie the earlier entry
    // stays: password's 1 gives way to the 40 of gssapi-with-mic.
    void Default(const widestring& key, int p)
    {
        if (p > priority) {
            priority = p;
            menu.defaultKey = key;
        }
    }
};

// Kerberos comes before NTLM when both are wanted; with neither, the list is empty.
std::vector<CryptoPP::OID> Mechanisms(bool kerberos, bool ntlm)
{
    std::vector<CryptoPP::OID> list;
    if (kerberos)
        list.push_back(SSH::MechOidKerberos5());
    if (ntlm)
        list.push_back(SSH::MechOidNtlm());
    return list;
}

std::shared_ptr<UserAuthMethodGssApiWithMic> GssMethod(std::vector<CryptoPP::OID> mechanisms, bool delegation)
{
    auto method = std::make_shared<UserAuthMethodGssApiWithMic>();
    method->mechanisms = std::move(mechanisms);
    method->delegation = delegation;
    method->emptyUserName = true;
    return method;
}

void AddPassword(Builder& b, SessionAuthenticator& authenticator)
{
    auto password = std::make_shared<UserAuthMethodPassword>();
    b.Entry(u"p", u") ", u"p", u"assword", password);
    // The lowest priority in use: password is the default only when nothing else claims it.
    b.Default(u"p", 1);
    AppendColoured(b.menu.text, 0, u"\n  ");
    auto change = std::make_shared<UserAuthMethodPassword>();
    change->changePassword = true;
    const auto& request = authenticator.PendingPasswordChange();
    // Both are needed, as a request may still be pending after some other method was tried.
    // Without them the entry is still offered, but with no server prompt and no claim to be the
    // default. With them 400 wins, since keys reach at most 50 unless the last result was an
    // accepted key.
    if (authenticator.LastResult() == SSH::SessionAuthenticator::ResultPasswordChangeRequested && request) {
        change->changeRequest.present = true;
        change->changeRequest.prompt.assign(request->prompt);
        change->changeRequest.language = ascstring(request->language.c_str());
        b.Default(u"pc", 400);
    }
    b.Entry(u"pc", u") ", u"c", u"hange password", change);
    AppendColoured(b.menu.text, 0, u"\n");
}

// The default priority of a keypair the server has accepted: highest for the key just accepted in
// answer to the last request, and more when its private key opens with what is stored.
int AcceptedKeyPriority(SessionAuthenticator& authenticator, DWORD number, const SshKeypair& keypair)
{
    const int opens = keypair.CheckPrivateKey() ? 5 : 3;
    const auto* current = dynamic_cast<const UserAuthMethodPublicKey*>(authenticator.CurrentMethod().get());
    // The key just accepted gets 500 if its private key opens and 300 if not, but only in the slot
    // that was tried; the same key in another slot gets 50 or 30. The cast gives null when the
    // last method was not a public key.
    if (authenticator.LastResult() == SSH::SessionAuthenticator::ResultKeyAccepted && current &&
        current->keypair.GetBlob() == keypair.GetBlob())
        return (current->slot == number ? 100 : 10) * opens;
    // Keys accepted earlier get 50 or 30: one that opens beats the 40 of gssapi-with-mic, one that
    // still needs a passphrase does not.
    return opens * 10;
}

// Keypair 2 gets the key "2" to sign with it and, while the server has not accepted it, "2t" to
// ask only whether it would be. Just accepted keypairs compete for the default.
void AddKeypairs(Builder& b, SessionAuthenticator& authenticator)
{
    const ascstring label = authenticator.GetKeypairSourceName();
    for (const auto& [number, keypair] : authenticator.GetKeypairs()) {
        const widestring n = WideNumber(number);
        // number and keypair are captured by name because C++17 does not let a lambda capture
        // structured bindings through the plain [&].
        auto make = [&, number = number, &keypair = keypair](bool sign) {
            auto method = std::make_shared<UserAuthMethodPublicKey>();
            method->keypair.Assign(keypair);
            method->slot = number;
            method->slotLabel = label;
            method->signRequest = sign;
            method->keyAccepted = authenticator.IsKeypairAccepted(keypair.GetAlgorithm(), keypair.GetBlob());
            return method;
        };
        auto signing = make(true);
        widestring before(u") publickey ");
        if (!label.empty())
            before.append(u"- ").append(WideFromAnsi(std::string(label))).append(u" ");
        b.Entry(n, before, n, u"", signing);
        AppendColoured(b.menu.text, 0, u"\n  ");
        if (signing->keyAccepted) {
            AppendColoured(b.menu.text, 2, u"public key already accepted");
            b.Default(n, AcceptedKeyPriority(authenticator, number, keypair));
        } else
            b.Entry(Join(n, u"t"), u") ", u"t", u"est for acceptance only", make(false));
        AppendColoured(b.menu.text, 0, u"\n");
    }
}

// With an information request pending, the entry becomes the answer to it: the request's texts and
// prompts are copied into the method, where AskKbdi reads them. Otherwise it starts a new
// exchange.
void AddKbdi(Builder& b, SessionAuthenticator& authenticator)
{
    auto method = std::make_shared<UserAuthMethodKbdi>();
    const SSH::SessionAuthenticator::KbdiInfoRequest* request = authenticator.PendingInfoRequest();
    if (request) {
        method->isResponse = true;
        KbdiInfoRequest& copy = method->infoRequest;
        copy.present = true;
        copy.name.assign(request->name);
        copy.instruction.assign(request->instruction);
        copy.language = ascstring(request->language.c_str());
        for (const SSH::KbdiPrompt& prompt : request->prompts) {
            KbdiInfoPrompt entry;
            entry.prompt.assign(prompt.text);
            entry.echo = prompt.echo;
            copy.prompts.push_back(entry);
        }
    }
    b.Entry(u"k", u") ", u"k", u"eyboard-interactive", method);
    AppendColoured(b.menu.text, 0, u"\n  ");
    if (request) {
        AppendColoured(b.menu.text, 2, u"info request already outstading");
        // A request that was the server's latest answer gets 200 and so beats the 50 of an older
        // accepted key; one left over from before gets only 20.
        b.Default(u"k", authenticator.LastResult() == SSH::SessionAuthenticator::ResultInfoRequest ? 200 : 20);
    } else {
        // Submethods can be named only when starting an exchange, so this entry is left out while
        // a request waits for its answer.
        auto submethods = std::make_shared<UserAuthMethodKbdi>();
        submethods->askSubmethods = true;
        b.Entry(u"ks", u") ", u"s", u"pecify submethods", submethods);
    }
    AppendColoured(b.menu.text, 0, u"\n");
}

void AddGssApiWithMic(Builder& b, SessionAuthenticator& authenticator)
{
    // Reads the flags after BuildMethodMenu has called ProbePackages. They shape only the entries
    // for both mechanisms; the single-mechanism entries below are listed either way.
    const auto both = Mechanisms(Secur32Dll::KerberosAvailable, Secur32Dll::NtlmAvailable);
    b.Entry(u"m", u") gssapi-with-", u"m", u"ic", GssMethod(both, false));
    // Once tried, it no longer claims the default, so pressing Enter does not repeat it on that
    // ground.
    if (!authenticator.GssWithMicAttempted())
        b.Default(u"m", 40);
    AppendColoured(b.menu.text, 0, u"\n  ");
    b.Entry(u"mk", u") ", u"K", u"erberos 5 only" u"  ", GssMethod(Mechanisms(true, false), false));
    b.Entry(u"mkd", u") ", u"d", u"elegation   ", GssMethod(Mechanisms(true, false), true));
    AppendColoured(b.menu.text, 0, u"\n  ");
    b.Entry(u"mn", u") ", u"N", u"TLM only      " u"  ", GssMethod(Mechanisms(false, true), false));
    b.Entry(u"mnd", u") ", u"d", u"elegation", GssMethod(Mechanisms(false, true), true));
    AppendColoured(b.menu.text, 0, u"\n  ");
    b.Entry(u"md", u") ", u"d", u"elegation", GssMethod(both, true));
    AppendColoured(b.menu.text, 0, u"\n");
}

// Reads one line; false at end of input.
bool Ask(Console& console, const widestring& prompt, bool secret, widestring& answer)
{
    ColoredText text;
    AppendColoured(text, 0, prompt);
    return console.ReadLine(answer, secret, text);
}

void Write(Console& console, const widestring& text)
{
    ColoredText out;
    out.text = text;
    console.Write(out);
}

// What AskMethodChoice does after the questions: Done returns the method, Cancelled returns null,
// and AskAgain goes back to the method prompt.
enum class FollowUp { Done, Cancelled, AskAgain };

FollowUp AskPassword(Console& console, UserAuthMethodPassword& method)
{
    if (method.changePassword && method.changeRequest.present) {
        const widestring prompt = ServerText(std::string(method.changeRequest.prompt));
        Write(console, Join(prompt.empty() ? widestring(u"Password change has been requested.") : prompt, u"\n"));
    }
    widestring password;
    if (!Ask(console, method.changePassword ? u"Current password: " : u"Password: ", true, password))
        return FollowUp::Cancelled;
    method.password.Protect(Bytes(password));
    WipeAndAssign(password, u"");
    if (!method.changePassword)
        return FollowUp::Done;
    widestring first, second;
    if (!Ask(console, u"New password: ", true, first) || !Ask(console, u"Confirm password: ", true, second))
        return FollowUp::Cancelled;
    // The outcome is kept because both texts are wiped before it is acted on. After a mismatch the
    // current password stays in the method, but choosing the entry again asks for it anew and
    // replaces it.
    const bool same = first == second;
    if (same)
        method.newPassword.Protect(Bytes(first));
    WipeAndAssign(first, u"");
    WipeAndAssign(second, u"");
    if (!same) {
        Write(console, u"The entered passwords do not match.\n\n");
        return FollowUp::AskAgain;
    }
    return FollowUp::Done;
}

// Handles three kinds of entry: a plain start needs no question, "ks" asks for the submethods, and
// a response asks each of the server's prompts in turn. A request without prompts is done with no
// question asked.
FollowUp AskKbdi(Console& console, UserAuthMethodKbdi& method)
{
    if (!method.isResponse) {
        if (!method.askSubmethods)
            return FollowUp::Done;
        widestring submethods;
        if (!Ask(console, u"Submethods: ", false, submethods))
            return FollowUp::Cancelled;
        method.submethods = Bytes(submethods);
        return FollowUp::Done;
    }
    for (const utf8string* text : {&method.infoRequest.name, &method.infoRequest.instruction})
        if (!text->empty())
            Write(console, Join(ServerText(std::string(*text)), u"\n"));
    const std::vector<KbdiInfoPrompt>& prompts = method.infoRequest.prompts;
    for (DWORD i = 0; i < prompts.size(); ++i) {
        widestring prompt = ServerText(std::string(prompts[i].prompt));
        // A prompt of up to 39 characters without line breaks or tabs shares the line with the
        // answer, with a space added if it ends without one. Anything longer is written on a line
        // above, and the answer is read with an empty prompt.
        const bool own = prompt.size() < 40 && prompt.find_first_of(u"\n\r\t") == widestring::npos;
        if (!own) {
            Write(console, Join(prompt, u"\n"));
            prompt.clear();
        } else if (!prompt.empty() && prompt.back() != u' ')
            prompt.push_back(u' ');
        widestring answer;
        if (!Ask(console, prompt, !prompts[i].echo, answer))
            return FollowUp::Cancelled;
        // Stored under the prompt's index, which keeps each answer paired with the question it
        // belongs to.
        method.responses[i].Protect(Bytes(answer));
        WipeAndAssign(answer, u"");
    }
    return FollowUp::Done;
}

FollowUp AskPassphrase(Console& console, UserAuthMethodPublicKey& method)
{
    // A test for acceptance needs no private key, and a key that already opens needs no
    // passphrase.
    if (!method.signRequest || method.keypair.CheckPrivateKey())
        return FollowUp::Done;
    widestring passphrase;
    if (!Ask(console, u"Passphrase: ", true, passphrase))
        return FollowUp::Cancelled;
    // The passphrase has to be set before the check, which tries to open the key with it. A wrong
    // one stays in the keypair, but the check at the top then fails again, so choosing the entry
    // once more asks anew.
    method.keypair.SetPassphrase(ToUtf8String(passphrase));
    WipeAndAssign(passphrase, u"");
    if (method.keypair.CheckPrivateKey())
        return FollowUp::Done;
    Write(console, u"The entered passphrase is invalid.\n\n");
    return FollowUp::AskAgain;
}

FollowUp AskFollowUp(Console& console, SSH::UserAuthMethod& method)
{
    if (auto* password = dynamic_cast<UserAuthMethodPassword*>(&method))
        return AskPassword(console, *password);
    if (auto* kbdi = dynamic_cast<UserAuthMethodKbdi*>(&method))
        return AskKbdi(console, *kbdi);
    if (auto* key = dynamic_cast<UserAuthMethodPublicKey*>(&method))
        return AskPassphrase(console, *key);
    // The remaining methods, none and the GSS-API ones, have nothing to ask.
    return FollowUp::Done;
}

} // namespace

void BuildMethodMenu(SessionAuthenticator& authenticator, MethodMenu& menu)
{
    // Has to come before AddGssApiWithMic, which reads the availability flags.
    Secur32Dll::ProbePackages();
    ColoredText& t = menu.text;
    AppendHeading(t, u"User Authentication");
    AppendColoured(t, 0, u"Connecting to ");
    AppendColoured(t, 1, ToWideString(authenticator.Host()));
    AppendColoured(t, 0, u":");
    AppendColoured(t, 1, WideNumber(authenticator.Port()));
    AppendColoured(t, 0, u".\n\nUsername: ");
    AppendColoured(t, 1, ToWideString(authenticator.User()));
    AppendColoured(t, 0, u"\n\n");

    auto offered = [&](const char* name) { return authenticator.IsInNameList(name); };
    Builder b{menu};
    if (offered("none")) {
        b.Entry(u"n", u") ", u"n", u"one", std::make_shared<UserAuthMethodNone>());
        AppendColoured(t, 0, u"\n");
    }
    if (offered("password"))
        AddPassword(b, authenticator);
    if (offered("publickey"))
        AddKeypairs(b, authenticator);
    if (offered("keyboard-interactive"))
        AddKbdi(b, authenticator);
    if (offered("gssapi-with-mic"))
        AddGssApiWithMic(b, authenticator);
    if (authenticator.IsGssKeyexUsable()) {
        b.Entry(u"x", u") gssapi-keye", u"x", u"", std::make_shared<UserAuthMethodGssApiKeyex>(true));
        AppendColoured(t, 0, u"\n");
        // Compared by hand and not through Default: it overrides anything below 100, such as an
        // older accepted key's 50, but yields to a fresh information request, password change or
        // accepted key. b.priority is not raised, so a Default call added after this would compare
        // with the old value.
        if (!authenticator.GssKeyexAttempted() && b.priority < 100)
            menu.defaultKey = u"x";
    }
    // Shown but not entered in keys: AskMethodChoice handles "c" itself before the lookup.
    AppendColoured(t, 1, u"c");
    AppendColoured(t, 0, u") ");
    AppendColoured(t, 1, u"c");
    AppendColoured(t, 0, u"ancel\n\n");
}

SSH::UserAuthMethodPtr AskMethodChoice(const MethodMenu& menu, Console& console)
{
    ColoredText prompt;
    AppendColoured(prompt, 0, u"Method");
    if (!menu.defaultKey.empty()) {
        AppendColoured(prompt, 0, u" (");
        AppendColoured(prompt, 1, menu.defaultKey);
        AppendColoured(prompt, 0, u" - default)");
    }
    AppendColoured(prompt, 0, u": ");
    for (;;) {
        widestring answer;
        if (!console.ReadLine(answer, false, prompt)) {
            Write(console, u"\n");
            throw ClientLib::UiAuthenticator::BreakAuthQuery();
        }
        // Without a default the answer stays empty, matches no key, and the prompt is repeated.
        if (answer.empty())
            answer = menu.defaultKey;
        // The menu's keys are in lower case, so "MK" has to become "mk" to be found; characters
        // other than A to Z are left as they are.
        for (char16_t& c : answer)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        if (answer == u"c") {
            Write(console, u"\n");
            return nullptr;
        }
        const auto key = menu.keys.find(answer);
        if (key == menu.keys.end())
            continue;
        // Shares the menu's object and does not copy it, so the answers to the follow-up questions
        // are in the method returned.
        SSH::UserAuthMethodPtr method = menu.methods[key->second];
        const FollowUp next = AskFollowUp(console, *method);
        if (next == FollowUp::Cancelled)
            return nullptr;
        if (next == FollowUp::AskAgain)
            continue;
        Write(console, u"\n");
        return method;
    }
}

SSH::UserAuthMethodPtr AskForMethod(SessionAuthenticator& authenticator, Console& console)
{
    MethodMenu menu;
    BuildMethodMenu(authenticator, menu);
    console.Write(menu.text);
    return AskMethodChoice(menu, console);
}
