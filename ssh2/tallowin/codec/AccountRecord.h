// The account record of the settings file, in the form of the account's virtual flag. Version 4.03:
//
//   wide string  virtAccount                virtual only
//   string       virtPassword               virtual only: the one-way form, copied as it is
//   boolean      useDefaultWinAccount       virtual only
//   wide string  winDomain, winAccount
//   boolean      specifyGroup               Windows only
//   byte         groupType                  Windows only
//   wide string  group
//   byte         loginAllowed, logonType, passwordAuth, publicKeyAuth
//   ...          keys (KeyListRecord.h)
//   byte         permitRemoteAdmin, mapRemoteHomeDir, mapRememberedShares
//   ...          shares (ShareRecord.h)
//   ...          onLogonCmd, onLogoffCmd (account form, LogonCommandRecord.h)
//   byte         allowSessionJobBreakaway, permitTerminalShell
//   boolean      useDefaultTerminalShell    then wide string terminalShell
//   boolean      useDefaultInitDir          then wide string initDir
//   byte         permitExecRequests
//   boolean      useDefaultExecReqPrefix    then wide string execReqPrefix
//   byte         permitScp, permitSftp
//   boolean      useDefaultSftpRootDir      then wide string sftpRootDir
//   byte         permitC2SForwarding, permitS2CForwarding
//   ...          connect, listen and server-side forwarding rules (RuleBlobs.h)
//
// Older files lack parts or hold them differently; AccountRecord.cpp converts them. Every failure
// raises; nothing is returned.
#pragma once

#include "ssh2/tallowin/model/Account.h"

#include <cryptopp/cryptlib.h>

#include <string>

void EncodeAccount(CryptoPP::BufferedTransformation& out, const Account& account);
// Reads an account record of the file's version into account.
void DecodeAccount(CryptoPP::BufferedTransformation& in, Account& account, const std::string& version);
