// Symbolic names of SSH message numbers and disconnect reason codes, for texts and traces.
#pragma once

#include <cstdint>
#include <string>

namespace SSH {

// Only the low 8 bits count; an unlisted number gives "<number> (unrecognized)".
std::string MessageName(unsigned int messageNumber);
// An unlisted code gives "<code> (unrecognized)".
std::string DisconnectReasonName(uint32_t reasonCode);

} // namespace SSH
