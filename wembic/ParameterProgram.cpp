// Compiling a parameter program's text into operations.
#include "wembic/ParameterProgram.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qlr {
namespace {

using Operation = ParameterOperation;

// Turns a program's text into operations in three stages. PlainOperations makes one plain
// operation per character, escape or register store, with jumps as plain indexes. The constructor
// then asks FusedAt for a shortcut at each plain index, notes where failing tests lead, and asks
// SwitchAt for a table at the head of a chain of tests. Last, it lays out each index's group as
// Switch, fused, plain, and rewrites jumps from plain indexes to final positions, which needs the
// whole layout first. The plain operation stays behind its shortcut as the fallback.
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
            // The escaped character is consumed here, so "\)" pushes 41 and does not end the text;
            // a lone "\" at the end becomes End.
            op.code = Operation::PushValue;
            if (at < text.size())
                op.value = BYTE(text[at++]);
            else
                op.code = Operation::End;
        } else if (c == '&') {
            size_t n = 0;
            // Once false it stays false, so a long number whose `n` wraps around cannot pass for a
            // register. "&31" stores to 31, "&32" gets kNoRegister and a bare "&" means register
            // 0.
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
            // The innermost open "." is matched, so loops nest; a "?" with none open keeps kNone
            // and ends up with kNoTarget.
            partner.back() = opens.back();
            partner[opens.back()] = operations.size();
            opens.pop_back();
        }
        operations.push_back(op);
        // Tests the character and not the code: "!" also gives End, but the text after it is still
        // compiled, as a jump can lead there.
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

LONG Wrap(std::int64_t value) { return LONG(std::int32_t(std::uint32_t(std::uint64_t(value)))); }

// The values an operation pops and pushes, when it only works on the stack.
bool PureEffect(Operation::Code code, size_t& pops, size_t& pushes)
{
    using O = Operation;
    // Operations that use the input byte, the registers or jumps fall to the default, since the
    // top value alone does not decide their result. `pops` also counts a value merely read: "d"
    // needs one.
    switch (code) {
    case O::PushValue: pops = 0; pushes = 1; return true;
    case O::Add: case O::Subtract: case O::Multiply: case O::Divide: case O::Remainder: case O::And: case O::Or:
        pops = 2; pushes = 1; return true;
    case O::Not: pops = 1; pushes = 1; return true;
    case O::Drop: pops = 1; pushes = 0; return true;
    case O::Duplicate: pops = 1; pushes = 2; return true;
    case O::Swap: pops = 2; pushes = 2; return true;
    default: return false;
    }
}

// The top value after the pure operations [at, at + length) on a stack holding only `x`, as the
// machine computes it.
LONG ApplyPure(const std::vector<Operation>& ops, size_t at, size_t length, LONG x)
{
    using O = Operation;
    std::vector<LONG> stack{x};
    const auto pop = [&] {
        const LONG v = stack.back();
        stack.pop_back();
        return v;
    };
    for (size_t k = at; k < at + length; ++k) {
        const Operation& op = ops[k];
        switch (op.code) {
        case O::PushValue: stack.push_back(op.value); break;
        case O::Not: stack.push_back(~pop()); break;
        case O::Drop: pop(); break;
        case O::Duplicate: stack.push_back(stack.back()); break;
        case O::Swap: { const LONG a = pop(), b = pop(); stack.push_back(a); stack.push_back(b); break; }
        default: {
            // `a` was on top, `b` below it: pushing 2, then 6, and dividing gives 3. In 64 bits
            // even -2147483648 / -1 cannot overflow; Wrap brings it back to -2147483648.
            const std::int64_t a = pop(), b = pop();
            switch (op.code) {
            case O::Add: stack.push_back(Wrap(a + b)); break;
            case O::Subtract: stack.push_back(Wrap(a - b)); break;
            case O::Multiply: stack.push_back(Wrap(a * b)); break;
            case O::Divide: stack.push_back(b == 0 ? 0 : Wrap(a / b)); break;
            case O::Remainder: stack.push_back(b == 0 ? 0 : Wrap(a % b)); break;
            case O::And: stack.push_back(LONG(a & b)); break;
            default: stack.push_back(LONG(a | b)); break;
            }
        }
        }
    }
    return stack.back();
}

// The longest run of at least 4 and at most 255 pure operations from `at` that never reaches below
// the top value and ends with one value in its place; false when there is none.
bool TopFunctionRun(const std::vector<Operation>& ops, size_t at, size_t& length, size_t& most)
{
    // The upper limit keeps the length within the BYTE `weight`.
    constexpr size_t kShortest = 4, kLongest = 255;
    size_t depth = 1, deepest = 1;
    length = 0;
    for (size_t k = at, pops = 0, pushes = 0; k < ops.size() && k - at < kLongest && PureEffect(ops[k].code, pops, pushes); ++k) {
        if (depth < pops) // it would reach below the top value
            break;
        // For d, push 1, +, * the depth goes 2, 3, 2, 1, which gives length 4 and most 3.
        depth = depth - pops + pushes;
        deepest = std::max(deepest, depth);
        if (depth == 0)
            break;
        // Each later return to depth 1 overwrites the one before, so the longest run wins, with
        // the depth reached up to that point.
        if (depth == 1 && k + 1 - at >= kShortest) {
            length = k + 1 - at;
            most = deepest;
        }
    }
    return length > 0;
}

// The fused operation for the run starting at `at`, if one starts there.
bool FusedAt(const std::vector<Operation>& ops, size_t at, Operation& fused, std::vector<LONG>& tables)
{
    using O = Operation;
    const auto loopAfter = [&](size_t k) {
        return ops.size() - at > k && ops[at + k].code == O::LoopEntry && ops[at + k].operand != ParameterProgram::kNoTarget;
    };
    // The order matters: both tests begin with the four operations of TopMinus, so the longest
    // pattern is tried first, and TopFunction only when no fixed pattern fits. The operand checks
    // make sure that this "." and "?" belong to each other.
    if (Matches(ops, at, {O::PushEmpty, O::LoopEntry, O::Drop, O::PushEmpty, O::LoopTest}) && ops[at + 1].operand == at + 4 &&
        ops[at + 4].operand == at + 2) {
        fused = {O::ClearStack, 3, true, USHORT(at + 5), 0, 0, 0};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract, O::PushValue, O::Not, O::And}) && loopAfter(7)) {
        // The 9 steps are the seven operations plus "." and "?". With value 48 and a pushed 15,
        // `factor` is ~15, so tops 48 to 63 enter the body at `at + 8`.
        fused = {O::MaskTest, 9, true, USHORT(at + 8), USHORT(ops[at + 7].operand + 1), ops[at + 1].value, ~ops[at + 4].value};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract}) && loopAfter(4)) {
        fused = {O::CompareTest, 6, true, USHORT(at + 5), USHORT(ops[at + 4].operand + 1), ops[at + 1].value, 0};
    } else if (Matches(ops, at, {O::PushValue, O::PushInput, O::Subtract, O::Swap, O::PushValue, O::Multiply, O::Add})) {
        // With a = 48, b = 10, a top of 12 and input 55, the run leaves 12 * 10 + (55 - 48) = 127.
        fused = {O::Digit, 7, true, USHORT(at + 7), 0, ops[at].value, ops[at + 4].value};
    } else if (Matches(ops, at, {O::Duplicate, O::PushValue, O::Swap, O::Subtract})) {
        fused = {O::TopMinus, 4, true, USHORT(at + 4), 0, ops[at + 1].value, 0};
    } else if (Matches(ops, at, {O::PushValue, O::Not})) {
        fused = {O::PushNot, 2, true, USHORT(at + 2), 0, ~ops[at].value, 0};
    } else if (Matches(ops, at, {O::PushValue, O::Swap, O::Subtract})) {
        fused = {O::SubtractValue, 3, true, USHORT(at + 3), 0, ops[at].value, 0};
    } else if (ops[at].code == O::LoopEntry && ops[at].operand != ParameterProgram::kNoTarget) {
        fused = {O::Test, 2, true, USHORT(at + 1), USHORT(ops[at].operand + 1), 0, 0}; // on zero into the body, else past the "?"
    } else if (size_t length = 0, most = 0; TopFunctionRun(ops, at, length, most)) {
        // `operand` is taken before the loop appends the results, so it points at the first of
        // them. For d, push 1, +, * the entry for a top of 3 is 3 * 4 = 12.
        fused = {O::TopFunction, BYTE(length), true, USHORT(at + length), USHORT(tables.size()), 0, LONG(most)};
        for (LONG x = 0; x < ParameterProgram::kTopTableSize; ++x)
            tables.push_back(ApplyPure(ops, at, length, x));
    } else {
        return false;
    }
    return true;
}

bool IsTest(const std::optional<Operation>& op)
{
    return op && (op->code == Operation::CompareTest || op->code == Operation::MaskTest);
}

// The Switch for the chain of tests that starts at `at` (each test's failure leading to the next
// one's start), when it holds two tests or more and no other test fails on to its start. Its table
// holds plain indexes until they are placed.
bool SwitchAt(const std::vector<std::optional<Operation>>& local, const std::vector<bool>& failTarget, size_t at,
              Operation& fused, std::vector<LONG>& tables)
{
    constexpr size_t kMostWeight = 255;
    std::vector<const Operation*> chain;
    size_t weight = 0;
    // Follows the failure path: a failing test leaves the top value as it was, so the next one
    // judges the same value. `operand` lies past the "?" and so further ahead, which ends the
    // walk; the cap keeps the weight within a BYTE.
    for (size_t k = at; k < local.size() && IsTest(local[k]) && weight + local[k]->weight <= kMostWeight; k = local[k]->operand) {
        chain.push_back(&*local[k]);
        weight += local[k]->weight;
    }
    if (failTarget[at] || chain.size() < 2)
        return false;
    fused = {Operation::Switch, BYTE(weight), true, 0, USHORT(tables.size()), 0, 0};
    for (LONG x = 0; x < ParameterProgram::kSwitchSize; ++x) {
        LONG steps = 0, target = chain.back()->operand;
        for (const Operation* test : chain) {
            // Added before the verdict, so the succeeding test's own steps count. With
            // CompareTests for 65 and 66, a top of 66 costs 6 + 6 = 12 steps and goes on to the
            // second body; its pair starts at operand + 132.
            steps += test->weight;
            const LONG difference = Wrap(std::int64_t(x) - test->value);
            if ((test->code == Operation::CompareTest ? difference : LONG(difference & test->factor)) == 0) {
                target = test->resume;
                break;
            }
        }
        tables.push_back(target);
        tables.push_back(steps);
    }
    return true;
}

} // namespace

ParameterProgram::ParameterProgram(std::string_view text)
{
    const std::vector<Operation> plain = PlainOperations(text);
    std::vector<std::optional<Operation>> local(plain.size()); // the fused operation before each
    std::vector<bool> failTarget(plain.size() + 1);
    for (size_t i = 0; i < plain.size(); ++i) {
        Operation fused;
        // Tried at every index, also inside another run, since a jump or the fallback can enter
        // there. SwitchAt looks ahead along the chain, so this pass must be complete before the
        // next.
        if (FusedAt(plain, i, fused, tables))
            local[i] = fused;
        if (IsTest(local[i]))
            failTarget[fused.operand] = true;
    }
    std::vector<size_t> switches; // the Switch operations, whose tables are placed too
    std::vector<size_t> placed(plain.size() + 1); // where each plain operation's group starts
    for (size_t i = 0; i < plain.size(); ++i) {
        // Taken before anything is added, so a jump to `i` lands on its Switch or fused operation
        // first. ".a?)" becomes Test, ".", "a", "?", End, End: index 1 moves to 2, 2 to 3 and 3 to
        // 4.
        placed[i] = operations.size();
        if (Operation fused; IsTest(local[i]) && SwitchAt(local, failTarget, i, fused, tables)) {
            switches.push_back(operations.size());
            operations.push_back(fused);
        }
        if (local[i])
            operations.push_back(*local[i]);
        operations.push_back(plain[i]);
    }
    placed[plain.size()] = operations.size();
    // A position not below 0xFFFF becomes kNoTarget instead of being cut down to a wrong 16-bit
    // index.
    const auto place = [&](USHORT& index) { index = placed[index] < kNoTarget ? USHORT(placed[index]) : kNoTarget; };
    for (Operation& op : operations) {
        if (op.fused && op.code != Operation::Switch)
            place(op.resume);
        // `operand` is a position only for these codes; for StoreRegister it is a register and for
        // TopFunction and Switch an index into `tables`, which must stay as it is.
        const bool jumps = op.code == Operation::LoopEntry || op.code == Operation::LoopTest || op.code == Operation::Test ||
                           op.code == Operation::CompareTest || op.code == Operation::MaskTest;
        if (jumps && op.operand != kNoTarget)
            place(op.operand);
    }
    for (size_t at : switches) {
        for (LONG x = 0; x < kSwitchSize; ++x) {
            LONG& target = tables[operations[at].operand + 2 * size_t(x)];
            target = LONG(placed[size_t(target)]);
        }
    }
    const auto endsAt = [&](size_t at) { return operations[at].code == Operation::End && !operations[at].fused; };
    // Judged after placing, so `resume` is an index into `operations`. Reading operations[1]
    // behind "@" is possible because PlainOperations closes each list with an End.
    const Operation& first = operations.front();
    if (endsAt(0))
        shape = Shape::Nothing;
    else if (first.code == Operation::Digit && endsAt(first.resume))
        shape = Shape::Digit;
    else if (first.code == Operation::ClearRegisters && operations[1].code == Operation::ClearStack && endsAt(operations[1].resume))
        shape = Shape::Clear;
}

} // namespace qlr
