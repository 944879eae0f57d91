// The field-by-field decoder of a profile image behind its header (part of CorrindelProfile).
#pragma once

#include "clientcfg/ProfileSettings.h"
#include "clientcfg/ProfileVersion.h"

#include <cryptopp/cryptlib.h>

// Reads fields 2 to 85 of the version's layout into record, with the derived steps (lists rebuilt
// from their flags, dotted address texts, histories trimmed). Raises
// EncDec::CEncodeDecodeException when the image ends early.
void DecodeProfileFields(CryptoPP::BufferedTransformation& in, const ProfileVersion& version, ProfileSettings& record);
