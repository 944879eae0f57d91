// Parsing the two tables of the resolver part into their index.
#include "wembic/ResolverTables.h"

namespace qlr {

namespace {

constexpr BYTE kRowEnd = 0xFF;

struct Row {
    size_t begin, end; // without the terminator
};

// The rows of one table: each up to its terminator, the last one up to the table's end.
std::vector<Row> SplitRows(const BYTE* data, size_t begin, size_t end)
{
    std::vector<Row> rows;
    for (size_t start = begin; start < end && rows.size() < kStateCount;) {
        size_t stop = start;
        while (stop < end && data[stop] != kRowEnd)
            ++stop;
        rows.push_back({start, stop});
        start = stop + 1;
    }
    return rows;
}

class RowReader {
public:
    RowReader(const BYTE* data, Row row) : m_data(data), m_at(row.begin), m_end(row.end) {}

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
    // The bytes up to the next ")", which is consumed and ends the program.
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

// Walks a row's alternatives in order: `read` parses one after its head (false when malformed) and
// `apply` gives it to a byte that no earlier alternative took; the bytes left when a malformed
// alternative is met get `fault`.
template <class Read, class Apply, class Fault>
void IndexAlternatives(RowReader row, Read read, Apply apply, Fault fault)
{
    std::array<bool, 256> taken{};
    row.SkipBlanks();
    while (!row.AtEnd()) {
        bool anyByte = false;
        BYTE byte = 0;
        if (!ReadHead(row, anyByte, byte) || !read(row)) {
            for (int c = 0; c < 256; ++c) {
                if (!taken[c])
                    fault(c);
            }
            return;
        }
        const int first = anyByte ? 0 : byte, last = anyByte ? 255 : byte;
        for (int c = first; c <= last; ++c) {
            if (!taken[c]) {
                taken[c] = true;
                apply(c);
            }
        }
        row.SkipBlanks();
    }
}

void IndexTransitionRow(RowReader row, BYTE self, ResolverState& state)
{
    state.next.fill(self);
    auto fault = [&](int c) {
        state.next[c] = ResolverState::kMalformedNext;
        state.faulty = true;
    };
    RowReader peek = row;
    peek.SkipBlanks();
    BYTE lead = 0;
    if (peek.Take(lead) && lead == '<') {
        if (peek.Take(state.code)) {
            state.final = true;
        } else {
            for (int c = 0; c < 256; ++c)
                fault(c);
        }
        return;
    }
    BYTE target = 0;
    IndexAlternatives(
        row, [&](RowReader& r) { return r.Take(target) && r.Expect(')'); },
        [&](int c) { state.next[c] = target; }, fault);
}

void IndexProgramRow(RowReader row, ResolverState& state, std::vector<ParameterProgram>& programs)
{
    USHORT index = 0;
    IndexAlternatives(
        row,
        [&](RowReader& r) {
            std::string program;
            if (!r.TakeProgram(program) || programs.size() >= ResolverState::kMalformedProgram)
                return false;
            index = USHORT(programs.size());
            programs.emplace_back(std::move(program));
            return true;
        },
        [&](int c) { state.program[c] = index; },
        [&](int c) {
            state.program[c] = ResolverState::kMalformedProgram;
            state.faulty = true;
        });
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
    const std::vector<Row> transitionRows = SplitRows(part.data(), first, second);
    const std::vector<Row> programRows = SplitRows(part.data(), second, part.size());
    ResolverTables index;
    index.programs.emplace_back(")");
    index.states.resize(kStateCount);
    for (size_t s = 0; s < kStateCount; ++s) {
        ResolverState& state = index.states[s];
        if (s < programRows.size()) {
            IndexProgramRow(RowReader(part.data(), programRows[s]), state, index.programs);
        } else {
            state.programRowMissing = state.faulty = true;
        }
        if (s < transitionRows.size()) {
            IndexTransitionRow(RowReader(part.data(), transitionRows[s]), BYTE(s), state);
        } else {
            state.transitionRowMissing = state.faulty = true;
        }
    }
    tables = std::move(index);
    return true;
}

} // namespace qlr
