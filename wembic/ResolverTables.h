// The resolver part's two state tables, indexed once at load. Each table is a list of rows ended by
// 0xFF, row n belonging to state n; alternatives may be separated by blanks.
//   table 1 (transitions): "<" X  -- the state is final and yields instruction X
//                          "(" c ":" s ")" -- on byte c go to state s;  "#(" s ")" -- on any byte
//   table 2 (programs):    "(" c ":" program ")"  and  "#(" program ")"; a program holds at most
//                          1023 bytes and no ")"
// The first alternative that applies to a byte wins; a byte no alternative takes keeps the state
// (table 1) or gets the empty program (table 2). The index holds that choice for every state and
// byte, so resolving is two array reads. What a row gets wrong is kept where it lies: a byte whose
// alternative lies past a malformed one, and a state without a row, are faults that the resolver
// reports when a step meets them, as a walk through the raw rows would.
#pragma once

#include "wembic/ParameterProgram.h"

#include <windows.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

constexpr size_t kMaxProgramLength = 1023;
constexpr int kInstructionCount = 230;
constexpr size_t kStateCount = 255; // a state is a byte of a row, which cannot be 0xFF

struct ResolverState {
    static constexpr BYTE kMalformedNext = 0xFF;        // next[c]: table 1 is malformed before c's alternative
    static constexpr USHORT kMalformedProgram = 0xFFFF; // program[c]: the same in table 2

    bool faulty = false;             // the step must look at the faults below
    bool programRowMissing = false;  // table 2 has no row for this state
    bool transitionRowMissing = false;
    bool final = false;
    BYTE code = 0;                   // the instruction of a final state
    std::array<BYTE, 256> next{};    // the state after each byte
    std::array<USHORT, 256> program{}; // index into ResolverTables::programs; 0 is the empty one
};

struct ResolverTables {
    std::vector<ResolverState> states;         // kStateCount of them
    std::vector<ParameterProgram> programs;    // programs[0] is ")"
};

// Indexes the resolver part; false only when its two offsets are wrong (table 1 not at 4, table 2
// before it or beyond the part's end). Rows are never refused here.
bool IndexResolverTables(const std::vector<BYTE>& part, ResolverTables& tables);

} // namespace qlr
