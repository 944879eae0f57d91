// A parameter program of the terminal description compiled and run by the parameter machine, on a
// stack the input fills first, several times over on the same machine. The fused operations must
// do what the plain operations they stand for do: the same program with its fused operations taken
// out leaves the same stack and registers after every run.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "wembic/ParameterMachine.h"
#include "wembic/ParameterProgram.h"
#include "wembic/ResolverTables.h"

#include <cstdint>
#include <vector>

namespace {

using qlr::ParameterMachine;
using qlr::ParameterOperation;
using qlr::ParameterProgram;

// The program without its fused operations; a jump to a fused operation lands on the plain
// operation it precedes.
ParameterProgram PlainProgram(const ParameterProgram& compiled)
{
    const std::vector<ParameterOperation>& ops = compiled.operations;
    std::vector<USHORT> plainIndex(ops.size());
    USHORT plain = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        plainIndex[i] = plain;
        if (!ops[i].fused)
            ++plain;
    }
    ParameterProgram result(")");
    result.operations.clear();
    result.shape = ParameterProgram::Shape::Operations;
    for (const ParameterOperation& op : ops) {
        if (op.fused)
            continue;
        ParameterOperation copy = op;
        const bool jumps = op.code == ParameterOperation::LoopEntry || op.code == ParameterOperation::LoopTest;
        if (jumps && op.operand != ParameterProgram::kNoTarget)
            copy.operand = plainIndex[op.operand];
        result.operations.push_back(copy);
    }
    return result;
}

std::vector<LONG> Stack(ParameterMachine machine)
{
    std::vector<LONG> values;
    while (!machine.IsEmpty())
        values.push_back(machine.Pop());
    return values;
}

bool SameState(const ParameterMachine& a, const ParameterMachine& b)
{
    return a.Parameters().count == b.Parameters().count && a.Parameters().values == b.Parameters().values &&
           Stack(a) == Stack(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const BYTE inputByte = input.TakeByte();
    const size_t depth = input.TakeUint16() % (ParameterMachine::kMaxDepth + 1);
    const size_t runs = 1 + input.TakeChoice(4);
    // A description holds programs of at most kMaxProgramLength characters before their ")".
    const ParameterProgram compiled(input.Take(qlr::kMaxProgramLength + 1));
    fuzz::Check(!compiled.operations.empty() && compiled.operations.back().code == ParameterOperation::End,
                "a compiled program ends with End");
    const ParameterProgram plain = PlainProgram(compiled);
    ParameterMachine fused, unfused;
    for (size_t i = 0; i < depth; ++i) {
        fused.Push(LONG(i * 0x9E3779B9u));
        unfused.Push(LONG(i * 0x9E3779B9u));
    }
    for (size_t run = 0; run < runs; ++run) {
        fused.Run(BYTE(inputByte + run), compiled);
        unfused.Run(BYTE(inputByte + run), plain);
        fuzz::Check(fused.Parameters().count <= qlr::kRegisterCount, "the register count stays inside the registers");
        fuzz::Check(SameState(fused, unfused), "fused operations leave what their plain operations leave");
    }
    return 0;
}
