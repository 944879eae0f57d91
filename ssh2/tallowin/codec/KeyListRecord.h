// The public keys of a group or account in the settings file: a uint32 count, then one string
// per key. From 3.95 each string is a key in its wire form (ClientKey.h); older files hold the
// raw key blob, which becomes a key inserted now with the comment
// "Imported from previous Pellmar version settings".
#pragma once

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/codec/RecordFields.h"

void CodeKeys(FieldWriter& out, const ClientKeys& keys);
// Replaces the keys by the stored ones in stored order. A key that does not decode raises
// CryptoPP::InvalidDataFormat with its text; data cut short CfgEncDec::CEncodeDecodeException.
void CodeKeys(FieldReader& in, ClientKeys& keys);
// The same for raw key blobs; a blob that is not a key raises CryptoPP::InvalidArgument
// "invalid client key".
void ReadOldKeys(FieldReader& in, ClientKeys& keys);
