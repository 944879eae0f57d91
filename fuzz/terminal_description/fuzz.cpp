// The terminal description file through its loader. A file the loader accepts must give a
// resolver without error, and that resolver must walk any bytes without leaving its tables.
#include "fuzz/support/Check.h"

#include "wembic/InstructionResolver.h"
#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qlr::TerminalDescription description;
    std::string reason;
    if (!qlr::ParseTerminalDescription(data, size, description, reason)) {
        fuzz::Check(!reason.empty(), "a refused description has a reason");
        return 0;
    }
    try {
        qlr::InstructionResolver resolver(description.resolver);
        std::string_view program;
        for (size_t i = 0; i < size; ++i)
            resolver.ResolveByte(data[i], program);
    } catch (const qlr::IRsException&) {
        fuzz::Check(false, "an accepted description builds its resolver");
    }
    return 0;
}
