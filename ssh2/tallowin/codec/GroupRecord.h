// The group record of the settings file, in the form of the group's virtual flag. Version 4.03:
//
//   uint32       priority                   Windows only
//   byte         groupType                  Windows only
//   wide string  winDomain                  Windows only
//   wide string  group
//   wide string  winDomain, winAccount      virtual only: the Windows account members run as
//   boolean      loginAllowed
//   byte         logonType, passwordAuth, publicKeyAuth
//   ...          keys (KeyListRecord.h)
//   boolean      permitRemoteAdmin, mapRemoteHomeDir, mapRememberedShares
//   ...          shares (ShareRecord.h)
//   ...          onLogonCmd, onLogoffCmd (group form, LogonCommandRecord.h)
//   boolean      allowSessionJobBreakaway, permitTerminalShell
//   wide string  terminalShell, initDir
//   boolean      permitExecRequests
//   wide string  execReqPrefix
//   boolean      permitScp, permitSftp
//   wide string  sftpRootDir
//   boolean      permitC2SForwarding, permitS2CForwarding
//   ...          connect, listen and server-side forwarding rules (RuleBlobs.h)
//
// Older files lack parts; what a missing part leaves, and how an older Windows group's identity
// is read, is in GroupRecord.cpp. Every failure raises; nothing is returned.
#pragma once

#include "ssh2/tallowin/model/Group.h"

#include <cryptopp/cryptlib.h>

#include <string>

void EncodeGroup(CryptoPP::BufferedTransformation& out, const Group& group);
// Reads a group record of the file's version into group. nextGroupPriority: the list's priority
// counter, which a Windows group needs (CryptoPP::InvalidArgument when it is null, before
// anything is read) and virtual groups do not; this reader does not change it.
void DecodeGroup(CryptoPP::BufferedTransformation& in, Group& group, DWORD* nextGroupPriority,
                 const std::string& version);
