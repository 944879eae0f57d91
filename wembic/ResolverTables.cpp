// Parsing the two tables of the resolver part into their index.
#include "wembic/ResolverTables.h"

namespace qlr {
namespace {

constexpr BYTE kRowEnd = 0xFF;

// The rows of one table: [begin, end) of each, without the terminator.
bool SplitRows(const BYTE* data, size_t size, std::vector<std::pair<size_t, size_t>>& rows)
{
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == kRowEnd) {
            rows.emplace_back(start, i);
            start = i + 1;
        }
    }
    return start == size; // no bytes after the last row
}

class RowReader {
public:
    RowReader(const BYTE* data, size_t begin, size_t end) : m_data(data), m_at(begin), m_end(end) {}

    void SkipBlanks()
    {
        while (m_at < m_end && m_data[m_at] == ' ')
            ++m_at;
    }
    bool AtEnd() const { return m_at >= m_end; }
    bool Take(BYTE& byte)
    {
        if (m_at >= m_end)
            return false;
        byte = m_data[m_at++];
        return true;
    }
    bool Expect(BYTE wanted)
    {
        BYTE byte = 0;
        return Take(byte) && byte == wanted;
    }
    // The bytes up to the next ")", which is consumed.
    bool TakeProgram(std::string& program)
    {
        const size_t start = m_at;
        while (m_at < m_end && m_data[m_at] != ')')
            ++m_at;
        if (m_at >= m_end || m_at - start > kMaxProgramLength)
            return false;
        program.assign(reinterpret_cast<const char*>(m_data + start), m_at - start);
        program += ')';
        ++m_at;
        return true;
    }

private:
    const BYTE* m_data;
    size_t m_at;
    size_t m_end;
};

// One alternative's head: "(" c ":" gives the byte, "#(" any byte. False when malformed.
bool ReadHead(RowReader& row, bool& anyByte, BYTE& byte)
{
    BYTE first = 0;
    if (!row.Take(first))
        return false;
    if (first == '#') {
        anyByte = true;
        return row.Expect('(');
    }
    anyByte = false;
    return first == '(' && row.Take(byte) && row.Expect(':');
}

// Gives the alternative every byte it applies to that no earlier alternative took.
template <class Apply>
void ApplyFirstMatch(std::array<bool, 256>& taken, bool anyByte, BYTE byte, Apply apply)
{
    const int first = anyByte ? 0 : byte, last = anyByte ? 255 : byte;
    for (int c = first; c <= last; ++c) {
        if (!taken[c]) {
            taken[c] = true;
            apply(c);
        }
    }
}

bool IndexTransitionRow(RowReader row, BYTE self, ResolverState& state)
{
    row.SkipBlanks();
    state.next.fill(self);
    BYTE lead = 0;
    RowReader peek = row;
    if (peek.Take(lead) && lead == '<') {
        state.final = true;
        if (!peek.Take(state.code) || state.code >= kInstructionCount)
            return false;
        peek.SkipBlanks();
        return peek.AtEnd();
    }
    std::array<bool, 256> taken{};
    while (!row.AtEnd()) {
        bool anyByte = false;
        BYTE byte = 0, target = 0;
        if (!ReadHead(row, anyByte, byte) || !row.Take(target) || !row.Expect(')'))
            return false;
        ApplyFirstMatch(taken, anyByte, byte, [&](int c) { state.next[c] = target; });
        row.SkipBlanks();
    }
    return true;
}

bool IndexProgramRow(RowReader row, ResolverState& state, std::vector<std::string>& programs)
{
    std::array<bool, 256> taken{};
    row.SkipBlanks();
    while (!row.AtEnd()) {
        bool anyByte = false;
        BYTE byte = 0;
        std::string program;
        if (!ReadHead(row, anyByte, byte) || !row.TakeProgram(program) || programs.size() >= 0xFFFF)
            return false;
        const USHORT index = USHORT(programs.size());
        programs.push_back(std::move(program));
        ApplyFirstMatch(taken, anyByte, byte, [&](int c) { state.program[c] = index; });
        row.SkipBlanks();
    }
    return true;
}

} // namespace

bool IndexResolverTables(const std::vector<BYTE>& part, ResolverTables& tables)
{
    if (part.size() < 4)
        return false;
    const size_t first = part[0] | (part[1] << 8);
    const size_t second = part[2] | (part[3] << 8);
    if (first != 4 || second < first || second > part.size())
        return false;
    std::vector<std::pair<size_t, size_t>> transitionRows, programRows;
    if (!SplitRows(part.data() + first, second - first, transitionRows) ||
        !SplitRows(part.data() + second, part.size() - second, programRows))
        return false;
    if (transitionRows.empty() || transitionRows.size() > 255 || programRows.size() < transitionRows.size())
        return false;
    ResolverTables index;
    index.programs.push_back(")");
    index.states.resize(transitionRows.size());
    for (size_t s = 0; s < transitionRows.size(); ++s) {
        ResolverState& state = index.states[s];
        const auto [tBegin, tEnd] = transitionRows[s];
        const auto [pBegin, pEnd] = programRows[s];
        if (!IndexTransitionRow(RowReader(part.data() + first, tBegin, tEnd), BYTE(s), state) ||
            !IndexProgramRow(RowReader(part.data() + second, pBegin, pEnd), state, index.programs))
            return false;
        for (BYTE target : state.next) {
            if (target >= transitionRows.size())
                return false;
        }
    }
    tables = std::move(index);
    return true;
}

} // namespace qlr
