// The server, algorithms and session sections of the settings file, field by field in file
// order. Decoding writes into the given records; the caller reads into a tree of its own.
#pragma once

#include "ssh2/tallowin/codec/VersionGates.h"
#include "ssh2/tallowin/model/AlgsSection.h"
#include "ssh2/tallowin/model/ServerSection.h"
#include "ssh2/tallowin/model/SessionSection.h"

#include <cryptopp/cryptlib.h>

void EncodeServerSection(CryptoPP::BufferedTransformation& out, const ServerSection& server);
void EncodeAlgsSection(CryptoPP::BufferedTransformation& out, const AlgsSection& algs);
void EncodeSessionSection(CryptoPP::BufferedTransformation& out, const SessionSection& session);

// Each reads the layout of the file's version: a field an older file lacks keeps its value unless
// its conversion gives it another. Bindings that clash with one read before are dropped; the
// logging record starts from its defaults; an event flag string of any length sets the flags it
// covers. Files before 3.09 hold the session's re-exchange switch in the server part.
void DecodeServerSection(CryptoPP::BufferedTransformation& in, const SettingsVersion& version, ServerSection& server,
                         SessionSection& session);
void DecodeAlgsSection(CryptoPP::BufferedTransformation& in, const SettingsVersion& version, AlgsSection& algs);
void DecodeSessionSection(CryptoPP::BufferedTransformation& in, const SettingsVersion& version,
                          SessionSection& session);
