// Hexadecimal text of byte vectors: two upper-case digits per byte, no separators.
#pragma once

#include "DuDarLib/datavect.h"

#include <string>

std::string HexEncodeVector(const datavect<unsigned char>& bytes);
