// The console method menu, asked when the configured methods are used up: the methods worth trying
// now (with keypairs and the GSS-API variants), a default fitting the last answer, and the secrets
// the chosen method needs. An empty result cancels the authentication; input ending at the method
// prompt raises ClientLib::UiAuthenticator::BreakAuthQuery.
#pragma once

#include "dravo/console/Console.h"
#include "ssh2/sshlib/UserAuthMethod.h"

#include <map>
#include <vector>

class SessionAuthenticator;

struct MethodMenu {
    ColoredText text;
    std::map<widestring, size_t> keys;
    std::vector<SSH::UserAuthMethodPtr> methods;
    widestring defaultKey;
};

void BuildMethodMenu(SessionAuthenticator& authenticator, MethodMenu& menu);
// The choice and its follow-up questions; empty when cancelled or input ended at a follow-up,
// BreakAuthQuery when it ended at the method prompt.
SSH::UserAuthMethodPtr AskMethodChoice(const MethodMenu& menu, Console& console);
// BuildMethodMenu, the menu written, AskMethodChoice.
SSH::UserAuthMethodPtr AskForMethod(SessionAuthenticator& authenticator, Console& console);
