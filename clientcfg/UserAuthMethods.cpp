#include "clientcfg/UserAuthMethods.h"

#include "foundation/Exceptions.h"

void UserAuthMethodPassword::BeginAttempt()
{
    change = changePassword;
    SSH::UserAuthMethodPassword::password = password.Reveal();
    SSH::UserAuthMethodPassword::newPassword = changePassword ? newPassword.Reveal() : CryptoPP::SecByteBlock();
}

void UserAuthMethodPassword::EndAttempt() noexcept
{
    SSH::UserAuthMethodPassword::password.CleanNew(0);
    SSH::UserAuthMethodPassword::newPassword.CleanNew(0);
}

bool UserAuthMethodPassword::Succeeded()
{
    if (changePassword) {
        password = newPassword;
        newPassword.Clear();
        changePassword = false;
    }
    change = false;
    return true;
}

std::string UserAuthMethodPublicKey::DisplayName() const
{
    const std::string where = SlotText();
    return where.empty() ? StaticMethodName() : StaticMethodName() + " - " + where;
}

std::string UserAuthMethodPublicKey::SlotText() const
{
    return slotLabel.empty() ? std::string() : std::string(slotLabel) + " " + std::to_string(slot);
}

void UserAuthMethodPublicKey::BeginAttempt()
{
    SSH::UserAuthMethodPublicKey::keypair = MakeKeypairSigner(keypair);
    sign = signRequest;
}

void UserAuthMethodPublicKey::EndAttempt() noexcept
{
    // The library turns a signed request whose key does not open into a query.
    signRequest = sign;
}

void UserAuthMethodKbdi::BeginAttempt()
{
    responsesReady = isResponse;
    SSH::UserAuthMethodKbdi::responses.clear();
    if (!isResponse)
        return;
    // The library compares the count with the prompts; a missing index fails here the same way.
    for (auto& [index, answer] : responses) {
        if (index != SSH::UserAuthMethodKbdi::responses.size())
            throw AException(cpstring("Invalid info response count.", cpstring::UpToZero, CP_UTF8));
        SSH::UserAuthMethodKbdi::responses.push_back(answer.Reveal());
    }
}

void UserAuthMethodKbdi::EndAttempt() noexcept
{
    SSH::UserAuthMethodKbdi::responses.clear();
    responsesReady = false;
}

SecureWideStringHolder::~SecureWideStringHolder()
{
    if (m_text && m_wipe) {
        // A private buffer first, so that no other string keeps the text.
        m_text->reserve(m_text->capacity());
        m_text->Wipe();
    }
    if (m_owns)
        delete m_text;
}
