// The share mapping record of the settings file and the share list of a group or account:
//
//   wide string  localDrive
//   boolean      mustUseThisDrive
//   wide string  remoteDir
//   boolean      specifyCredentials
//   wide string  username
//   string       password: the protected form, copied as it is
//
// The list is a uint32 count and the records in list order.
#pragma once

#include "ssh2/tallowin/codec/RecordFields.h"
#include "ssh2/tallowin/model/ShareMapping.h"

void EncodeShareMapping(FieldWriter& out, const ShareMapping& share);
// Raises CfgEncDec::CEncodeDecodeException for data cut short.
void DecodeShareMapping(FieldReader& in, ShareMapping& share);

void CodeShares(FieldWriter& out, const ShareList& shares);
// Replaces the list by the stored shares; a share equal in sort order to one read before is
// dropped. Raises CfgEncDec::CEncodeDecodeException for data cut short.
void CodeShares(FieldReader& in, ShareList& shares);
