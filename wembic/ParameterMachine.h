// The stack machine that runs the parameter programs of the description: a stack of signed
// 32-bit values (popping an empty one gives 0) and 32 registers filled in order, which are the
// parameter list an instruction receives. Arithmetic wraps as 32-bit two's complement; a division
// or remainder by zero gives 0. The stack holds at most kMaxDepth values (a push beyond is
// dropped), and one run ends after kMaxSteps characters, so no program can run away.
#pragma once

#include "wembic/ParameterProgram.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace qlr {

constexpr size_t kRegisterCount = 32;

struct ParameterList {
    std::array<LONG, kRegisterCount> values{};
    USHORT count = 0; // registers filled in order by "$"
};

class ParameterMachine {
public:
    static constexpr size_t kMaxDepth = 256;
    static constexpr size_t kMaxSteps = 65536;

    // Runs `program` (up to its ")") with `inputByte` as the value that "#" pushes.
    void Run(BYTE inputByte, const ParameterProgram& program)
    {
        using Shape = ParameterProgram::Shape;
        if (program.shape == Shape::Digit && m_depth + 2 <= kMaxDepth) {
            Digit(inputByte, program.operations.front());
        } else if (program.shape == Shape::Clear && m_depth < kMaxDepth) { // its push is not dropped
            ClearRegisters();
            m_depth = 0;
        } else {
            RunOperations(inputByte, program);
        }
    }
    // The same for a program given as text (compiled first).
    void Run(BYTE inputByte, std::string_view program) { Run(inputByte, ParameterProgram(program)); }

    void Push(LONG value)
    {
        if (m_depth < kMaxDepth)
            m_stack[m_depth++] = value;
    }
    LONG Pop() { return m_depth == 0 ? 0 : m_stack[--m_depth]; }
    bool IsEmpty() const { return m_depth == 0; }
    void Clear() { m_depth = 0; }

    ParameterList& Parameters() { return m_parameters; }
    const ParameterList& Parameters() const { return m_parameters; }

private:
    void RunOperations(BYTE inputByte, const ParameterProgram& program);
    void ClearRegisters()
    {
        static constexpr ParameterList kCleared{};
        m_parameters = kCleared; // a copy of a constant: plain stores
    }
    // The fused Digit `op` with room for its run's pushes; an empty stack's top is 0.
    void Digit(BYTE inputByte, const ParameterOperation& op)
    {
        if (m_depth == 0)
            m_stack[m_depth++] = 0;
        m_stack[m_depth - 1] = DigitOf(m_stack[m_depth - 1], inputByte, op);
    }
    // top * b + (input - a) in 32 bits, as the run computes it.
    static LONG DigitOf(LONG top, BYTE inputByte, const ParameterOperation& op)
    {
        const auto wrap = [](std::int64_t value) { return LONG(std::int32_t(std::uint32_t(std::uint64_t(value)))); };
        return wrap(std::int64_t(wrap(std::int64_t(op.factor) * top)) + wrap(std::int64_t(inputByte) - op.value));
    }

    std::array<LONG, kMaxDepth> m_stack{};
    size_t m_depth = 0;
    ParameterList m_parameters;
};

} // namespace qlr
