// Compiling a parameter program's text into operations.
#include "wembic/ParameterProgram.h"

namespace qlr {
namespace {

using Operation = ParameterOperation;

Operation::Code CodeOf(char c)
{
    switch (c) {
    case ')': case '!': return Operation::End;
    case '#': return Operation::PushInput;
    case '$': return Operation::StoreNext;
    case '@': return Operation::ClearRegisters;
    case '+': return Operation::Add;
    case '-': return Operation::Subtract;
    case '*': return Operation::Multiply;
    case '/': return Operation::Divide;
    case '%': return Operation::Remainder;
    case '^': return Operation::And;
    case 'v': return Operation::Or;
    case '~': return Operation::Not;
    case '_': return Operation::Drop;
    case 'd': return Operation::Duplicate;
    case 's': return Operation::Swap;
    case '=': return Operation::PushEmpty;
    case '.': return Operation::LoopEntry;
    case '?': return Operation::LoopTest;
    default: return Operation::PushValue;
    }
}

// The operations of the text, one a character (or escape, or register store), with the jumps of
// "." and "?" as indexes into them.
std::vector<Operation> PlainOperations(std::string_view text)
{
    constexpr size_t kNone = SIZE_MAX;
    std::vector<Operation> operations;
    std::vector<size_t> opens;   // operations of the "." not yet matched
    std::vector<size_t> partner; // per operation: its partner's operation, for "." and "?"
    for (size_t at = 0; at < text.size();) {
        const char c = text[at++];
        Operation op;
        op.code = CodeOf(c);
        if (c == '\\') {
            op.code = Operation::PushValue;
            if (at < text.size())
                op.value = BYTE(text[at++]);
            else
                op.code = Operation::End;
        } else if (c == '&') {
            size_t n = 0;
            bool inRange = true;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                n = n * 10 + size_t(text[at++] - '0');
                inRange = inRange && n < 32;
            }
            op.code = Operation::StoreRegister;
            op.operand = inRange ? USHORT(n) : ParameterProgram::kNoRegister;
        } else if (op.code == Operation::PushValue) {
            op.value = BYTE(c);
        }
        partner.push_back(kNone);
        if (op.code == Operation::LoopEntry) {
            opens.push_back(operations.size());
        } else if (op.code == Operation::LoopTest && !opens.empty()) {
            partner.back() = opens.back();
            partner[opens.back()] = operations.size();
            opens.pop_back();
        }
        operations.push_back(op);
        if (c == ')')
            break;
    }
    operations.push_back(Operation{});
    for (size_t i = 0; i < operations.size(); ++i) {
        Operation& op = operations[i];
        if (op.code == Operation::LoopEntry || op.code == Operation::LoopTest) {
            op.operand = partner[i] == kNone ? ParameterProgram::kNoTarget
                                              : USHORT(op.code == Operation::LoopEntry ? partner[i] : partner[i] + 1);
        }
    }
    return operations;
}

bool Matches(const std::vector<Operation>& ops, size_t at, std::initializer_list<Operation::Code> run)
{
    if (ops.size() - at < run.size())
        return false;
    for (Operation::Code code : run) {
        if (ops[at++].code != code)
            return false;
    }
    return true;
}

// The fused operation for the run starting at `at`, if one starts there.
bool FusedAt(const std::vector<Operation>& ops, size_t at, Operation& fused)
{
    using O = Operation;
    const auto loopAfter = [&](size_t k) {
        return ops.size() - at > k && ops[at + k].code == O::LoopEntry && ops[at + k].operand != ParameterProgram::kNoTarget;
    };
    if (Matches(ops, at, {O::PushEmpty, O::LoopEntry, O::Drop, O::PushEmpty, O::LoopTest}) && ops[at + 1].operand == at + 4 &&
        ops[at + 4].operand == at + 2) {
        fused = {O::ClearStack, 3, true, USHORT(at + 5), 0, 0, 0};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract, O::PushValue, O::Not, O::And}) && loopAfter(7)) {
        fused = {O::MaskTest, 9, true, USHORT(at + 8), USHORT(ops[at + 7].operand + 1), ops[at + 1].value, ~ops[at + 4].value};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract}) && loopAfter(4)) {
        fused = {O::CompareTest, 6, true, USHORT(at + 5), USHORT(ops[at + 4].operand + 1), ops[at + 1].value, 0};
    } else if (Matches(ops, at, {O::PushValue, O::PushInput, O::Subtract, O::Swap, O::PushValue, O::Multiply, O::Add})) {
        fused = {O::Digit, 7, true, USHORT(at + 7), 0, ops[at].value, ops[at + 4].value};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract})) {
        fused = {O::TopMinus, 4, true, USHORT(at + 4), 0, ops[at + 1].value, 0};
    } else if (Matches(ops, at, {O::PushValue, O::Not})) {
        fused = {O::PushNot, 2, true, USHORT(at + 2), 0, ~ops[at].value, 0};
    } else if (ops[at].code == O::LoopEntry && ops[at].operand != ParameterProgram::kNoTarget) {
        fused = {O::Test, 2, true, USHORT(at + 1), USHORT(ops[at].operand + 1), 0, 0}; // on zero into the body, else past the "?"
    } else {
        return false;
    }
    return true;
}

} // namespace

ParameterProgram::ParameterProgram(std::string_view text)
{
    const std::vector<Operation> plain = PlainOperations(text);
    std::vector<size_t> placed(plain.size() + 1); // where each plain operation's group starts
    for (size_t i = 0; i < plain.size(); ++i) {
        placed[i] = operations.size();
        Operation fused;
        if (FusedAt(plain, i, fused))
            operations.push_back(fused);
        operations.push_back(plain[i]);
    }
    placed[plain.size()] = operations.size();
    const auto place = [&](USHORT& index) { index = placed[index] < kNoTarget ? USHORT(placed[index]) : kNoTarget; };
    for (Operation& op : operations) {
        if (op.fused)
            place(op.resume);
        const bool jumps = op.code == Operation::LoopEntry || op.code == Operation::LoopTest || op.code == Operation::Test ||
                           op.code == Operation::CompareTest || op.code == Operation::MaskTest;
        if (jumps && op.operand != kNoTarget)
            place(op.operand);
    }
}

} // namespace qlr
