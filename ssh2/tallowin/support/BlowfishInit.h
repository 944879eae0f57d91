// Blowfish's key-independent starting tables; private to Blowfish.cpp.
#pragma once

#include <cstdint>

extern const std::uint32_t kBlowfishInitP[18];
extern const std::uint32_t kBlowfishInitS[4][256];
