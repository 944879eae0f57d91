// A parameter program compiled once into operations: each character of the text (or "\" with the
// character it escapes, "&" with its register number) becomes one operation with its operand, and
// every "." and "?" knows the operation it jumps to, so running it never parses or searches.
// Common runs of operations also get a fused operation placed before them that does their work at
// once (`weight` steps, then on at `resume`, where the run ends). It applies only where the run
// would behave the same: with room on the stack (a value below the top for "d", no push dropped)
// and steps left for all of them; elsewhere the run's own operations follow it. The first test of a
// chain of tests gets a Switch before its own fused operation, which falls back to it in turn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace qlr {

struct ParameterOperation {
    enum Code : std::uint8_t {
        End,        // ")", "!", the end of the text
        PushInput,  // "#"
        PushValue,  // "\" c, and every character without a meaning of its own
        StoreNext,  // "$"
        StoreRegister, // "&" n; `operand` 0xFFFF for a register past the last
        ClearRegisters, // "@"
        Add, Subtract, Multiply, Divide, Remainder, And, Or, // + - * / % ^ v
        Not, Drop, Duplicate, Swap, PushEmpty, // ~ _ d s =
        LoopEntry,  // ".": on to `operand`, its "?" (kNoTarget: the program ends)
        LoopTest,   // "?": pops; on zero, on to `operand`, the operation after its "." (kNoTarget: ends)
        // Fused (see above):
        TopMinus,   // d, PushValue v, s, -: pushes the top minus `value`
        PushNot,    // PushValue v, ~: pushes ~v (`value` holds it)
        Test,       // "." and its "?" at once: pops; on zero into the loop's body, else on to `operand`
        Digit,      // PushValue a, #, -, s, PushValue b, *, +: top := top * b + (input - a)
        CompareTest, // TopMinus then Test: into the body when the top is `value`, else on to `operand`
        MaskTest,   // TopMinus, PushNot m, ^, Test: into the body when (top - `value`) & `factor` is 0
        ClearStack, // "=._=?": empties the stack (3 steps, and 3 more a value)
        TopFunction, // a run of pure stack operations that leaves a function of the top value in its
                     // place: for a top in [0, kTopTableSize), `operand` indexes its results in
                     // `tables`; `factor` is the most values it holds at once
        SubtractValue, // PushValue v, s, -: top := top - `value` (an empty stack's top is 0)
        Switch,     // a chain of CompareTest and MaskTest on one top value, each failing one on to the
                    // next: for a top in [0, kSwitchSize), `tables` from `operand` holds the operation
                    // the chain goes on to and the steps it takes there; `weight` is the most it takes
    };
    Code code = End;
    BYTE weight = 1;     // steps it stands for
    bool fused = false;
    USHORT resume = 0;   // (fused) the operation after its run
    USHORT operand = 0;
    LONG value = 0;  // of PushValue, TopMinus, PushNot, the tests, and a of Digit
    LONG factor = 0; // b of Digit, the mask of MaskTest
};

struct ParameterProgram {
    static constexpr USHORT kNoRegister = 0xFFFF;
    static constexpr USHORT kNoTarget = 0xFFFF;

    // From the text up to its ")" (the text past it is not looked at).
    explicit ParameterProgram(std::string_view text);

    static constexpr LONG kTopTableSize = 16;
    static constexpr LONG kSwitchSize = 128;

    // What running it comes to, when the machine need not step through the operations: nothing (it
    // ends at once), one Digit alone (the program of each digit of a number), or "@" and ClearStack
    // alone (registers and stack emptied, as each escape starts).
    enum class Shape : std::uint8_t { Operations, Nothing, Digit, Clear };

    std::vector<ParameterOperation> operations; // ends with End
    std::vector<LONG> tables; // the results of the TopFunction operations, the targets of the Switch ones
    Shape shape = Shape::Operations;

    bool IsEmpty() const { return shape == Shape::Nothing; }
};

} // namespace qlr
