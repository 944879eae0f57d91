// The console judge of the server's host key: describes the key received, looks it up in the
// per-user host-key store, asks the user about a new or changed key and saves accepted keys.
#pragma once

#include "clientcfg/HostKeyEntry.h"
#include "clientcfg/HostKeyStore.h"
#include "dravo/console/Console.h"
#include "foundation/Exceptions.h"
#include "ssh2/sshlib/HostKeyHandler.h"

#include <memory>

namespace ClientLib {

// The virtual methods are the seams for variants: GetHost, GetPort and GetHostKeyStore supply the
// data, CanPrompt and CanSaveHostKeys limit what may happen, the OnHostKey... methods act on an
// event, and the OutHostKey... methods write its text. VerifyHostKey ties them together, so an
// override should keep the result codes it relies on.
class UiHostKeyHandler : public SSH::HostKeyHandler {
public:
    // Ends a host-key question without an answer.
    class BreakHostKeyVerify : public TException {
    public:
        BreakHostKeyVerify() : TException(widestring(u"end of input")) {}
    };

    // VerifyHostKey treats a prompt result other than the two acceptances as a rejection, so an
    // override of PromptHostKey may return other numbers to refuse.
    enum Answer { AcceptOnce = 101, AcceptSave = 102, Cancel = 2 };

    // Forwards unchanged; VerifyHostKey is the method to override for a different decision.
    bool CheckHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm, bool reexchange) override
    {
        return VerifyHostKey(keyBlob, algorithm, reexchange);
    }

    virtual bool VerifyHostKey(const CryptoPP::SecByteBlock& keyBlob, const std::string& algorithm, bool reExchange);
    virtual utf8string GetHost() const { return m_host; }
    virtual DWORD GetPort() const { return m_port; }
    virtual cpstring GetApplicationName() const { return m_applicationName; }
    virtual std::shared_ptr<HostKeyStore> GetHostKeyStore();
    // 0 known, 1 unknown, 2 changed.
    virtual int IsHostKeyKnown(const HostKeyEntry& entry);
    // False removes the save choice from the prompt and also stops automatic saving.
    virtual bool CanSaveHostKeys() { return true; }
    virtual void SaveHostKey(const HostKeyEntry& entry, bool automatic);
    virtual cpstring GetAcceptanceNote(bool automatic);
    virtual void OnHostKeyAutoAccepted(const HostKeyEntry& entry);
    virtual bool CanPrompt() { return true; }
    virtual int PromptHostKey(const HostKeyEntry& entry, bool changed);
    // An override must leave by an exception too: returning from a [[noreturn]] function is
    // undefined behaviour.
    [[noreturn]] virtual void OnHostKeyRejected(const HostKeyEntry& entry);
    virtual void OnHostKeyAcceptedOnce(const HostKeyEntry&) {}
    virtual void OnHostKeyAcceptedSave(const HostKeyEntry& entry);
    virtual void OutHostKeyReceived(const widestring& text, bool isNew);
    virtual void OnHostKeyReceived(const widestring& description, bool isNew);
    virtual void DescribeHostKey(const HostKeyEntry& entry, bool isNew);
    virtual void OutHostKeyLookupFailed(const widestring& text) { m_console.WriteMessage(text, MessageWarning); }
    virtual void OnHostKeyLookupFailed(const HostKeyEntry& entry, const std::exception& e);
    virtual void OutHostKeySaveFailed(const widestring& text) { m_console.WriteMessage(text, MessageWarning); }
    virtual void OnHostKeySaveFailed(const HostKeyEntry& entry, const std::exception& e, bool automatic);
    virtual void OnHostKeySaved(const HostKeyEntry& entry, bool automatic);
    virtual void OutHostKeySaved(const widestring& text) { m_console.WriteMessage(text, MessageInfo); }

    utf8string m_host;
    DWORD m_port = 0;
    cpstring m_applicationName{CP_ACP};
    // Set by the user's answer at the prompt and read when a key is accepted automatically.
    bool m_acceptedForSession = false;
    // Empty until the first key arrives, which is why that key is announced as new.
    CryptoPP::SecByteBlock m_lastKey;

protected:
    Console m_console;
};

} // namespace ClientLib
