// The settings file's header: one string, "Pellmar " and the version text.
#pragma once

#include <cryptopp/cryptlib.h>

#include <string>

// The version this code writes, and the newest it reads.
inline constexpr char CurrentSettingsVersion[] = "4.03";

// Orders version texts: the leading digits as a number, then the rest byte by byte (unsigned, a
// prefix first), so "3.28" < "3.3" < "3.95" < "4.03" < "10.0". Negative, 0 or positive.
int CompareSettingsVersions(const std::string& left, const std::string& right);

void WriteSettingsHeader(CryptoPP::BufferedTransformation& out);
// The version text; raises CfgEncDec::CEncodeDecodeException "invalid configuration version data
// detected" for a header without the prefix and "unsupported configuration version" for a
// version newer than CurrentSettingsVersion.
std::string ReadSettingsHeader(CryptoPP::BufferedTransformation& in);
