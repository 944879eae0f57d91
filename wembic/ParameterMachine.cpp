// The parameter program interpreter.
#include "wembic/ParameterMachine.h"

#include <cstdint>

namespace qlr {
namespace {

// Runs a byte's parameter program on a bounded stack and leaves results in the parameter
// registers. Depth is held in a local variable and stored back at each exit, so the stack carries
// over to the next run. Plain operations cost one step; fused ones do a whole run's work, charge
// its steps and jump, or else change nothing and let the run that follows do it. Wrap cuts 64-bit
// results to 32 bits, so 2147483647 + 1 becomes -2147483648.
LONG Wrap(std::int64_t value) { return LONG(std::int32_t(std::uint32_t(std::uint64_t(value)))); }

} // namespace

void ParameterMachine::RunOperations(BYTE inputByte, const ParameterProgram& program)
{
    using Operation = ParameterOperation;
    const Operation* operations = program.operations.data();
    size_t depth = m_depth;
    // A push on a full stack is dropped and a pop on an empty one gives 0, which keeps these
    // accesses inside m_stack.
    const auto push = [&](LONG value) {
        if (depth < kMaxDepth)
            m_stack[depth++] = value;
    };
    const auto pop = [&]() -> LONG { return depth == 0 ? 0 : m_stack[--depth]; };
    // "d" has a value to copy and room for two more
    const auto belowTop = [&] { return depth >= 1 && depth + 2 <= kMaxDepth; };
    size_t at = 0;
    for (size_t steps = 0; steps < kMaxSteps;) {
        // The position has already advanced here, so a jump simply overwrites it and a fused
        // operation that declines falls into its run.
        const Operation& op = operations[at++];
        // A fused operation does its run's work and goes on at its end where that is the same (its
        // steps are left, and the conditions below), or else leaves it to the run, which follows.
        const auto fits = [&] { return steps + op.weight <= kMaxSteps; };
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
            // The value is popped even when the registers are full, so the stack effect is the
            // same either way.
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
            ClearRegisters();
            break;
        case Operation::Add: case Operation::Subtract: case Operation::Multiply: case Operation::Divide:
        case Operation::Remainder: case Operation::And: case Operation::Or: {
            // x is the top and the left operand: pushing 10, then 3, and subtracting gives 3 - 10
            // = -7. The 64-bit type also holds the lowest LONG divided by -1, which Wrap then
            // brings back to the lowest LONG.
            const std::int64_t x = pop(), y = pop();
            switch (op.code) {
            case Operation::Add: push(Wrap(x + y)); break;
            case Operation::Subtract: push(Wrap(x - y)); break;
            case Operation::Multiply: push(Wrap(x * y)); break;
            // A zero divisor gives 0 instead of trapping.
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
            // On an empty stack this leaves two zeros.
            const LONG x = pop();
            push(x);
            push(x);
            break;
        }
        case Operation::Swap: {
            const LONG x = pop(), y = pop();
            // The old top goes back first and so ends up below; a lone 5 becomes 5 with a 0 on
            // top.
            push(x);
            push(y);
            break;
        }
        case Operation::PushEmpty:
            // Tests the depth before its own push.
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
            // Pops the value in either case: zero jumps to the target, or ends the program without
            // one, and nonzero runs the next operation.
            if (pop() == 0) {
                if (op.operand == ParameterProgram::kNoTarget) {
                    m_depth = depth;
                    return;
                }
                at = op.operand;
            }
            break;
        case Operation::Digit: // on an empty stack, as on a 0
            if (!fits() || depth + 2 > kMaxDepth)
                continue;
            if (depth == 0)
                m_stack[depth++] = 0;
            m_stack[depth - 1] = DigitOf(m_stack[depth - 1], inputByte, op);
            steps += op.weight;
            at = op.resume;
            continue;
        case Operation::TopMinus:
            if (!fits() || !belowTop())
                continue;
            // The top stays and the difference goes above it: 7 with a value of 2 leaves 7, 5.
            m_stack[depth] = Wrap(std::int64_t(m_stack[depth - 1]) - op.value);
            ++depth;
            steps += op.weight;
            at = op.resume;
            continue;
        case Operation::ClearStack: // as the loop would, when no push is dropped and its steps are left
            if (!fits() || depth >= kMaxDepth || steps + 3 + 3 * depth > kMaxSteps)
                continue;
            // Charges three steps for each entry and three for the last test, so a depth of 4
            // costs 15.
            steps += 3 + 3 * depth;
            depth = 0;
            at = op.resume;
            continue;
        case Operation::TopFunction: { // as the run would, when the top has a result and no push is dropped
            // The -1 for an empty stack fails the range test, so depth - 1 is not evaluated at
            // depth 0.
            const LONG x = depth >= 1 ? m_stack[depth - 1] : -1;
            if (!fits() || x < 0 || x >= ParameterProgram::kTopTableSize || depth - 1 + size_t(op.factor) > kMaxDepth)
                continue;
            m_stack[depth - 1] = program.tables[size_t(op.operand) + size_t(x)];
            steps += op.weight;
            at = op.resume;
            continue;
        }
        case Operation::SubtractValue: // on an empty stack, as on a 0
            if (!fits() || depth >= kMaxDepth)
                continue;
            if (depth == 0)
                m_stack[depth++] = 0;
            m_stack[depth - 1] = Wrap(std::int64_t(m_stack[depth - 1]) - op.value);
            steps += op.weight;
            at = op.resume;
            continue;
        case Operation::Switch: {
            const LONG x = depth >= 1 ? m_stack[depth - 1] : -1;
            if (!fits() || !belowTop() || x < 0 || x >= ParameterProgram::kSwitchSize)
                continue;
            // The table holds pairs of target and step cost: a top of 3 reads the entries at
            // operand + 6 and operand + 7. The stack is left as it is.
            const LONG* entry = &program.tables[size_t(op.operand) + 2 * size_t(x)];
            at = size_t(entry[0]);
            steps += size_t(entry[1]);
            continue;
        }
        case Operation::PushNot:
            if (!fits() || depth >= kMaxDepth)
                continue;
            m_stack[depth++] = op.value;
            steps += op.weight;
            at = op.resume;
            continue;
        case Operation::CompareTest:
        case Operation::MaskTest: {
            if (!fits() || !belowTop())
                continue;
            const LONG difference = Wrap(std::int64_t(m_stack[depth - 1]) - op.value);
            steps += op.weight;
            // With a value of 65, CompareTest goes to resume for a top of 65 and to operand for
            // 66. MaskTest looks only at the difference bits selected by factor. The top is not
            // popped.
            at = (op.code == Operation::CompareTest ? difference : LONG(difference & op.factor)) != 0 ? op.operand : op.resume;
            continue;
        }
        case Operation::Test:
            if (!fits())
                continue;
            steps += op.weight;
            // Unlike the two tests above, this one removes the value it tests.
            at = pop() != 0 ? op.operand : op.resume;
            continue;
        }
        // Reached by plain operations only; the fused ones use continue and have charged their own
        // steps.
        ++steps;
    }
    // Running out of steps ends the program without an error, keeping the stack and registers as
    // they stand.
    m_depth = depth;
}

} // namespace qlr
