// The parameter program interpreter.
#include "wembic/ParameterMachine.h"

#include <cstdint>

namespace qlr {
namespace {

LONG Wrap(std::int64_t value) { return LONG(std::int32_t(std::uint32_t(std::uint64_t(value)))); }

} // namespace

void ParameterMachine::Run(BYTE inputByte, const ParameterProgram& program)
{
    using Operation = ParameterOperation;
    const Operation* operations = program.operations.data();
    size_t depth = m_depth;
    const auto push = [&](LONG value) {
        if (depth < kMaxDepth)
            m_stack[depth++] = value;
    };
    const auto pop = [&]() -> LONG { return depth == 0 ? 0 : m_stack[--depth]; };
    size_t at = 0;
    for (size_t steps = 0; steps < kMaxSteps;) {
        const Operation& op = operations[at++];
        if (op.fused) { // fused: its run's work at once where that is the same, else the run itself
            if (steps + op.weight > kMaxSteps)
                continue;
            const bool belowTop = depth >= 1 && depth + 2 <= kMaxDepth; // "d" has a value and room for two
            switch (op.code) {
            case Operation::Digit:
                if (!belowTop)
                    continue;
                m_stack[depth - 1] = Wrap(std::int64_t(Wrap(std::int64_t(op.factor) * m_stack[depth - 1])) +
                                          Wrap(std::int64_t(inputByte) - op.value));
                break;
            case Operation::TopMinus:
                if (!belowTop)
                    continue;
                m_stack[depth] = Wrap(std::int64_t(m_stack[depth - 1]) - op.value);
                ++depth;
                break;
            case Operation::ClearStack: // as the loop would, when no push is dropped and its steps are left
                if (depth >= kMaxDepth || steps + 3 + 3 * depth > kMaxSteps)
                    continue;
                steps += 3 + 3 * depth;
                depth = 0;
                at = op.resume;
                continue;
            case Operation::TopFunction: { // as the run would, when the top has a result and no push is dropped
                const LONG x = depth >= 1 ? m_stack[depth - 1] : -1;
                if (x < 0 || x >= ParameterProgram::kTopTableSize || depth - 1 + size_t(op.factor) > kMaxDepth)
                    continue;
                m_stack[depth - 1] = program.tables[size_t(op.operand) + size_t(x)];
                break;
            }
            case Operation::PushNot:
                if (depth >= kMaxDepth)
                    continue;
                m_stack[depth++] = op.value;
                break;
            case Operation::CompareTest:
            case Operation::MaskTest: {
                if (!belowTop)
                    continue;
                steps += op.weight;
                const LONG difference = Wrap(std::int64_t(m_stack[depth - 1]) - op.value);
                if ((op.code == Operation::CompareTest ? difference : LONG(difference & op.factor)) != 0)
                    at = op.operand;
                else
                    at = op.resume;
                continue;
            }
            default: // Test
                steps += op.weight;
                at = pop() != 0 ? op.operand : op.resume;
                continue;
            }
            steps += op.weight;
            at = op.resume;
            continue;
        }
        ++steps;
        switch (op.code) {
        case Operation::End:
            m_depth = depth;
            return;
        case Operation::PushInput:
            push(inputByte);
            break;
        case Operation::PushValue:
            push(op.value);
            break;
        case Operation::StoreNext: {
            const LONG value = pop();
            if (m_parameters.count < kRegisterCount)
                m_parameters.values[m_parameters.count++] = value;
            break;
        }
        case Operation::StoreRegister: {
            const LONG value = pop();
            if (op.operand != ParameterProgram::kNoRegister)
                m_parameters.values[op.operand] = value;
            break;
        }
        case Operation::ClearRegisters:
            m_parameters.values.fill(0);
            m_parameters.count = 0;
            break;
        case Operation::Add: case Operation::Subtract: case Operation::Multiply: case Operation::Divide:
        case Operation::Remainder: case Operation::And: case Operation::Or: {
            const std::int64_t x = pop(), y = pop();
            switch (op.code) {
            case Operation::Add: push(Wrap(x + y)); break;
            case Operation::Subtract: push(Wrap(x - y)); break;
            case Operation::Multiply: push(Wrap(x * y)); break;
            case Operation::Divide: push(y == 0 ? 0 : Wrap(x / y)); break;
            case Operation::Remainder: push(y == 0 ? 0 : Wrap(x % y)); break;
            case Operation::And: push(LONG(x & y)); break;
            default: push(LONG(x | y)); break;
            }
            break;
        }
        case Operation::Not:
            push(~pop());
            break;
        case Operation::Drop:
            pop();
            break;
        case Operation::Duplicate: {
            const LONG x = pop();
            push(x);
            push(x);
            break;
        }
        case Operation::Swap: {
            const LONG x = pop(), y = pop();
            push(x);
            push(y);
            break;
        }
        case Operation::PushEmpty:
            push(depth == 0 ? 1 : 0);
            break;
        case Operation::LoopEntry:
            if (op.operand == ParameterProgram::kNoTarget) {
                m_depth = depth;
                return;
            }
            at = op.operand; // the "?" runs next
            break;
        case Operation::LoopTest:
            if (pop() == 0) {
                if (op.operand == ParameterProgram::kNoTarget) {
                    m_depth = depth;
                    return;
                }
                at = op.operand;
            }
            break;
        default: // fused operations have a run
            break;
        }
    }
    m_depth = depth;
}

} // namespace qlr
