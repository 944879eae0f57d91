// The values of the built-in keys, defined by a source that the build generates from its keys file
// (cmake/BuiltInKeys.cmake), so they never appear in the repository. Only BuiltInKeys.cpp reads them.
#pragma once

#include <cstddef>

namespace BuiltInKeyValues {

inline constexpr std::size_t EmbeddedKeyLength = 50;
inline constexpr std::size_t ProfilePasswordKeyLength = 52;
inline constexpr std::size_t ProxyPasswordKeyHexLength = 32; // hex digits of a 16-byte key

// ASCII texts with a terminator that is not part of the key.
extern const char EmbeddedKey1[EmbeddedKeyLength + 1];
extern const char EmbeddedKey2[EmbeddedKeyLength + 1];
extern const char ProfilePasswordKey[ProfilePasswordKeyLength + 1];
extern const char ProxyPasswordCipherKey[ProxyPasswordKeyHexLength + 1];
extern const char ProxyPasswordMacKey[ProxyPasswordKeyHexLength + 1];

} // namespace BuiltInKeyValues
