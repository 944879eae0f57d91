// The proxy profiles of the settings file: one blob holding the profile list in its rule-list
// framing (a uint32 count, then each profile's own encoding, in list order).
#pragma once

#include "ssh2/tallowin/model/ProxyProfileList.h"

#include <cryptopp/cryptlib.h>

// CfgEncDec::CEncodeDecodeException "Error encoding proxy profiles: " and the collected texts.
void EncodeProxyProfiles(CryptoPP::BufferedTransformation& out, const ProxyProfileList& profiles);
// Replaces the list by the stored profiles; one named like an earlier one is dropped.
// CfgEncDec::CEncodeDecodeException "Error decoding proxy profiles: " and the collected texts.
void DecodeProxyProfiles(CryptoPP::BufferedTransformation& in, ProxyProfileList& profiles);
