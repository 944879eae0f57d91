// The resolver part's two state tables, checked and indexed once at load. Each table is a list of
// rows ended by 0xFF, row n belonging to state n; alternatives may be separated by blanks.
//   table 1 (transitions): "<" X  -- the state is final and yields instruction X (below 230)
//                          "(" c ":" s ")" -- on byte c go to state s;  "#(" s ")" -- on any byte
//   table 2 (programs):    "(" c ":" program ")"  and  "#(" program ")"; a program holds at most
//                          1023 bytes and no ")"
// The first alternative that applies to a byte wins; a byte no alternative takes keeps the state
// (table 1) or gets the empty program (table 2). The index holds that choice for every state and
// byte, so resolving is two array reads.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace qlr {

struct ResolverState {
    bool final = false;
    BYTE code = 0;                         // the instruction of a final state
    std::array<BYTE, 256> next{};          // the state after each byte
    std::array<USHORT, 256> program{};     // index into ResolverTables::programs; 0 is the empty one
};

struct ResolverTables {
    std::vector<ResolverState> states;  // one per row of table 1
    std::vector<std::string> programs;  // each ends with ")"; programs[0] is ")"
};

constexpr size_t kMaxProgramLength = 1023;
constexpr int kInstructionCount = 230;

// Checks and indexes the resolver part; false when any row is malformed, a state is named that
// table 1 lacks, table 2 has fewer rows than table 1, or a final code is 230 or more.
bool IndexResolverTables(const std::vector<BYTE>& part, ResolverTables& tables);

} // namespace qlr
