/*
 * Puts the library's authentication driver on dravo's console and decides whether public-key
 * authentication has anything to work with. The methods to try depend on GetKeypairs, which calls
 * ListKeypairs on first use and keeps the result until Reset. An empty list, also one left by a
 * store that failed to load, takes "publickey" out of the methods. When a method has to be asked
 * for, QueryMethod hands this object and its console to the menu.
 */
#include "dravo/session/SessionAuthenticator.h"

#include "dravo/session/MethodMenu.h"
#include "dravo/session/SessionText.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/NameList.h"

namespace {

std::string Bytes(const utf8string& text)
{
    return std::string(text.begin(), text.end());
}

SSH::UiAuthSettings LibrarySettings(const OwnKeypairSettings& keypairs)
{
    SSH::UiAuthSettings settings;
    settings.unattended = keypairs.unattended;
    return settings;
}

void WritePlain(Console& console, const widestring& text)
{
    ColoredText out;
    out.text = text;
    console.Write(out);
}

} // namespace

SessionAuthenticator::SessionAuthenticator(const utf8string& host, DWORD port, const utf8string& user,
                                           std::vector<SSH::UserAuthMethodPtr> methods,
                                           const OwnKeypairSettings& keypairs)
    : SSH::SessionAuthenticator(Bytes(host), port, Bytes(user), std::move(methods), LibrarySettings(keypairs)),
      m_hostName(host),
      m_portNumber(port),
      m_userName(user),
      m_ownKeypairs(keypairs)
{
}

void SessionAuthenticator::Emit(int level, const std::string& text)
{
    m_console.WriteMessage(ServerText(text), level);
}

// The heading in one coloured write, then the text as it came (a line feed added), then an empty
// line.
void SessionAuthenticator::ShowBanner(const std::string& message, const std::string&)
{
    ColoredText heading;
    AppendHeading(heading, u"User Authentication Banner");
    m_console.Write(heading);
    widestring text = ServerText(message);
    if (!text.empty() && text.back() != u'\n')
        text.push_back(u'\n');
    for (const widestring& piece : BannerPieces(text))
        WritePlain(m_console, piece);
    WritePlain(m_console, u"\n");
}

ascstring SessionAuthenticator::GetKeypairSourceName() const
{
    // The same test as in ListKeypairs, so the word fits the source the numbers come from; the two
    // must change together.
    return m_ownKeypairs.keypairs.empty() ? ascstring("slot") : m_ownKeypairs.locationLabel;
}

std::shared_ptr<KeypairStore> SessionAuthenticator::GetKeypairStore() const
{
    return std::make_shared<KeypairStore>(KeypairStorePath);
}

std::map<DWORD, SshKeypair> SessionAuthenticator::ListKeypairs()
{
    std::map<DWORD, SshKeypair> listed;
    if (!m_ownKeypairs.keypairs.empty()) {
        listed = m_ownKeypairs.keypairs;
    } else if (!m_ownKeypairs.noRegistry) {
        try {
            std::shared_ptr<KeypairStore> store = GetKeypairStore();
            store->Refresh(true);
            listed = store->Slots();
        } catch (const std::exception& e) {
            OnKeypairListFailure(Bytes(ToUtf8String(MakeSentence(WideFromAnsi(e.what()), SentenceAll))));
            // GetKeypairs marks this empty result as listed too, so a failing store is read and
            // reported once, not on every call, until Reset.
            return {};
        }
    }
    std::erase_if(listed, [this](const auto& entry) { return IsKeypairExcluded(entry.second.GetBlob()); });
    return listed;
}

const std::map<DWORD, SshKeypair>& SessionAuthenticator::GetKeypairs()
{
    // A separate flag is needed because an empty map is a valid result; testing the map instead
    // would read the store again on each call.
    if (!m_keypairsListed) {
        m_keypairs = ListKeypairs();
        m_keypairsListed = true;
    }
    return m_keypairs;
}

std::string SessionAuthenticator::GetMethodsToTry()
{
    const std::string methods = SSH::SessionAuthenticator::GetMethodsToTry();
    // The order of the tests matters: the keypairs are listed only if "publickey" is among the
    // methods at all.
    if (!SSH::NameListContains(methods, "publickey") || !GetKeypairs().empty())
        return methods;
    // Works by naming what may stay: "publickey,password" becomes "password", and a method not
    // named here is dropped as well.
    return SSH::NameListIntersect(methods, "none,password,keyboard-interactive,gssapi-with-mic,gssapi-keyex");
}

void SessionAuthenticator::Reset()
{
    SSH::SessionAuthenticator::Reset();
    m_keypairs.clear();
    m_keypairsListed = false;
}

SSH::UserAuthMethodPtr SessionAuthenticator::QueryMethod()
{
    return AskForMethod(*this, m_console);
}
