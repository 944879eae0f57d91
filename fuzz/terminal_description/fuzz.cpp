// The terminal description file through its loader. A file the loader takes apart gives a resolver
// unless its resolver part's offsets are wrong (code 1), and that resolver walks any bytes without
// leaving its tables: a step raises at most the faults of the rows it meets (codes 1 and 2). The walk
// stops at the 64th fault: a faulty table can raise one on every byte, and a sanitized throw costs
// tens of microseconds, so a long file would otherwise take seconds.
#include "fuzz/support/Check.h"

#include "wembic/InstructionResolver.h"
#include "wembic/QlrException.h"
#include "wembic/TerminalDescription.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qlr::TerminalDescription description;
    std::string reason;
    if (!qlr::ParseTerminalDescription(data, size, description, reason)) {
        fuzz::Check(!reason.empty(), "a refused description has a reason");
        return 0;
    }
    std::unique_ptr<qlr::InstructionResolver> resolver;
    try {
        resolver = std::make_unique<qlr::InstructionResolver>(description.resolver);
    } catch (const qlr::IRsException& error) {
        fuzz::Check(error.Code() == 1, "a resolver part is refused with code 1");
        return 0;
    }
    constexpr int kMaxFaults = 64;
    int faults = 0;
    const qlr::ParameterProgram* program = nullptr;
    for (size_t i = 0; i < size && faults < kMaxFaults; ++i) {
        try {
            resolver->ResolveByte(data[i], program);
        } catch (const qlr::IRsException& error) {
            fuzz::Check(error.Code() == 1 || error.Code() == 2, "a step raises only the faults of rows");
            resolver->Reset();
            ++faults;
        }
    }
    return 0;
}
