// What a loaded connection profile gives the client parameters: the whole record, the target,
// the key-exchange and algorithm settings, and, when the command line names no method, the
// authentication methods the profile asks for.
#pragma once

#include "clientcfg/ClientParameters.h"
#include "clientcfg/SshKeypair.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Copies the profile into params.profile and takes its target, algorithm lists and switches;
// sets profileLoaded. Parameters applied afterwards override these values.
void ApplyProfileSettings(const ProfileSettings& profile, ClientParameters& params);

// The keypair stored in a slot, or nothing when the slot may not or cannot be used.
using ProfileKeypairLookup = std::function<std::optional<SshKeypair>(DWORD slot)>;

// Appends to params.methods: "gssapi-keyex" when the profile enables it, then the method of its
// initial method: "none"; "password" with the stored password when one is kept (empty when it
// does not open); "publickey" for the keypair in the profile's slot; "keyboard-interactive" with
// its submethods; "gssapi-with-mic" with the mechanisms the profile enables and the system offers.
void AddProfileMethods(const ProfileSettings& profile, ClientParameters& params, const ProfileKeypairLookup& keypairs);
