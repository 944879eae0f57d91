// A terminal byte stream through the input sink and the resolver with the xterm description,
// fed in chunks whose size the input chooses. Every byte must be used: each instruction code is
// below 230, and the sink holds back at most a cut character, whatever the sequences are.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "wembic/InstructionResolver.h"
#include "wembic/TerminalInputSink.h"

#include <cstdint>
#include <memory>

namespace {

class NullTerminal : public qlr::TerminalTarget {
public:
    void CheckTerminal() override {}
    int outputRaw(const BYTE*& start, const BYTE* stop, const BYTE*) override
    {
        start = stop;
        return 0;
    }
    void ExecuteInstruction(int code, const qlr::ParameterList& parameters) override
    {
        fuzz::Check(code >= 0 && code < 230, "instruction codes lie inside the table");
        fuzz::Check(parameters.count <= qlr::kRegisterCount, "the register count stays inside the registers");
    }
    void ShowErrorInTitle(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const qlr::InstructionResolver xterm(WEMBIC_XTERM); // read once, copied for each input
    fuzz::FuzzBytes input(data, size);
    const size_t chunk = 1 + input.TakeChoice(64);
    const std::string_view stream = input.TakeRest();
    NullTerminal terminal;
    qlr::TerminalInputSink sink(terminal, std::make_unique<qlr::InstructionResolver>(xterm));
    for (size_t at = 0; at < stream.size(); at += chunk) {
        sink.Put(reinterpret_cast<const CryptoPP::byte*>(stream.data() + at), std::min(chunk, stream.size() - at));
        fuzz::Check(sink.HeldBytes() <= 3, "the sink holds back at most a cut character");
    }
    return 0;
}
