// The host accept rules of the settings file: one blob holding the IP rules and then the DNS-name
// rules, each list in the rule-list framing. Files before 3.27 hold an older host list instead.
#pragma once

#include "ssh2/tallowin/model/AcceptRules.h"

#include <cryptopp/cryptlib.h>

// CfgEncDec::CEncodeDecodeException "error encoding host accept rules: " and the collected texts.
void EncodeHostAcceptRules(CryptoPP::BufferedTransformation& out, const AcceptRules& hosts);
// CfgEncDec::CEncodeDecodeException "Error decoding host accept rules: " and the collected texts.
void DecodeHostAcceptRules(CryptoPP::BufferedTransformation& in, AcceptRules& hosts);

// The old host list: a uint32 count, then per rule the address (uint32), its significant bits
// (uint32, at most 32 kept) and whether it is accepted (boolean). Both rule lists are emptied
// first; a rule equal in order to one read before is dropped.
void DecodeOldHostList(CryptoPP::BufferedTransformation& in, AcceptRules& hosts);
