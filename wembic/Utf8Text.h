// UTF-8 encoding of one console character, by the layer's encoder.
#pragma once

#include "codec/Utf8.h"

#include <string>

namespace qlr {

inline void AppendUtf8(std::string& out, char32_t c) { codec::AppendUtf8(c, out); }

} // namespace qlr
