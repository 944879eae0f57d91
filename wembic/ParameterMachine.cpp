// The parameter program interpreter.
#include "wembic/ParameterMachine.h"

#include <cstdint>

namespace qlr {
namespace {

LONG Wrap(std::int64_t value) { return LONG(std::int32_t(std::uint32_t(std::uint64_t(value)))); }

} // namespace

void ParameterMachine::Run(BYTE inputByte, const ParameterProgram& compiled)
{
    const std::string_view program = compiled.text;
    size_t at = 0;
    for (size_t steps = 0; at < program.size() && steps < kMaxSteps; ++steps) {
        const char op = program[at++];
        switch (op) {
        case ')':
        case '!':
            return;
        case '#':
            Push(inputByte);
            break;
        case '\\':
            if (at < program.size())
                Push(BYTE(program[at++]));
            break;
        case '$': {
            const LONG value = Pop();
            if (m_parameters.count < kRegisterCount)
                m_parameters.values[m_parameters.count++] = value;
            break;
        }
        case '&': {
            size_t n = 0;
            bool inRange = true;
            while (at < program.size() && program[at] >= '0' && program[at] <= '9') {
                n = n * 10 + size_t(program[at++] - '0');
                inRange = inRange && n < kRegisterCount;
            }
            const LONG value = Pop();
            if (inRange)
                m_parameters.values[n] = value;
            break;
        }
        case '@':
            m_parameters.values.fill(0);
            m_parameters.count = 0;
            break;
        case '+': case '-': case '*': case '/': case '%': case '^': case 'v': {
            const std::int64_t x = Pop(), y = Pop();
            switch (op) {
            case '+': Push(Wrap(x + y)); break;
            case '-': Push(Wrap(x - y)); break;
            case '*': Push(Wrap(x * y)); break;
            case '/': Push(y == 0 ? 0 : Wrap(x / y)); break;
            case '%': Push(y == 0 ? 0 : Wrap(x % y)); break;
            case '^': Push(LONG(x & y)); break;
            default: Push(LONG(x | y)); break;
            }
            break;
        }
        case '~':
            Push(~Pop());
            break;
        case '_':
            Pop();
            break;
        case 'd': {
            const LONG x = Pop();
            Push(x);
            Push(x);
            break;
        }
        case 's': {
            const LONG x = Pop(), y = Pop();
            Push(x);
            Push(y);
            break;
        }
        case '=':
            Push(IsEmpty() ? 1 : 0);
            break;
        case '.': {
            const USHORT test = compiled.partner[at - 1];
            if (test == ParameterProgram::kNoPartner)
                return;
            at = test; // the "?" runs next
            break;
        }
        case '?':
            if (Pop() == 0) {
                const USHORT start = compiled.partner[at - 1];
                if (start == ParameterProgram::kNoPartner)
                    return;
                at = size_t(start) + 1;
            }
            break;
        default:
            Push(BYTE(op));
            break;
        }
    }
}

} // namespace qlr
