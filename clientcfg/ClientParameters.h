// The record in which the client collects what one connection needs: the target, an optional
// connection profile, the authentication methods in the order they are tried, the algorithm
// lists of the key exchange, the session switches and the three settings groups of the session
// manager. The front end fills it (command line, profile); the session reads it. Data only.
#pragma once

#include "clientcfg/AlgorithmLists.h"
#include "clientcfg/ProfileSettings.h"
#include "clientcfg/SessionSettingsGroups.h"

#include "ssh2/sshlib/UserAuthMethod.h"

#include <cstdint>
#include <string>
#include <vector>

class CmdLine;

// Where the checks of the command line put their warnings and errors, by parameter group.
class ParameterMessageSink {
public:
    virtual void AddWarning(int32_t group, const std::u16string& text) = 0;
    virtual void AddError(int32_t group, const std::u16string& text) = 0;

protected:
    ~ParameterMessageSink() = default;
};

class ClientParameters {
public:
    ClientParameters();
    virtual ~ClientParameters();
    ClientParameters(const ClientParameters&) = delete;
    ClientParameters& operator=(const ClientParameters&) = delete;

    // Called by the front end right after the connection parameters are parsed; an extension
    // reads and checks its own parameters here and raises CmdLine::Err for one it refuses. The
    // connection part does nothing.
    virtual void CheckParameters(CmdLine& commandLine, ParameterMessageSink& messages);

    utf8string userName;
    utf8string host;
    DWORD port = 22;
    bool profileLoaded = false;
    ProfileSettings profile;
    bool sspiGiven = false;
    bool sspiHostAuth = false; // GSS-API key exchange on
    bool delegationGiven = false;
    bool permitDelegation = false;
    // Shared with the session's authenticator, which calls back on these very objects.
    std::vector<SSH::UserAuthMethodPtr> methods;
    ascstring cipherList = ClientDefaults::kCipherList;
    ascstring macList = ClientDefaults::kMacList;
    ascstring compressionList = ClientDefaults::kCompressionList;
    ascstring kexList = ClientDefaults::kKexList;
    ascstring hostKeyList = ClientDefaults::kHostKeyList;
    bool keepAliveGiven = false;
    bool keepAlive = true;
    bool keyReexchangeGiven = false;
    bool keyReexchange = true;
    bool unattendedGiven = false;
    bool unattended = false; // copied into hostKeyAccept and ownKeypairs whenever it changes
    bool noRegistry = false; // copied likewise; also sets proxy.commandLineProxy
    ProxyOverride proxy;
    HostKeyAcceptSettings hostKeyAccept;
    OwnKeypairSettings ownKeypairs;
};
