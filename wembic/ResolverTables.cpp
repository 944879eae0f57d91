// Parsing the two tables of the resolver part into their index.
#include "wembic/ResolverTables.h"

#include "codec/SpanReader.h"

namespace qlr {

namespace {

constexpr BYTE kRowEnd = 0xFF;
constexpr size_t kFirstTableOffset = 4; // just behind the two offsets

using Row = codec::SpanReader::Bytes; // without the terminator

// The rows of one table: each up to its terminator, the last one up to the table's end.
std::vector<Row> SplitRows(codec::SpanReader::Bytes table)
{
    std::vector<Row> rows;
    codec::SpanReader reader(table);
    while (!reader.AtEnd() && rows.size() < kStateCount) {
        Row row;
        if (!reader.TakeUntil(kRowEnd, row))
            row = reader.TakeRest();
        rows.push_back(row);
    }
    return rows;
}

class RowReader {
public:
    explicit RowReader(Row row) : m_row(row) {}

    void SkipBlanks()
    {
        while (!m_row.AtEnd() && m_row.Rest().front() == ' ' && m_row.Skip(1)) {
        }
    }
    bool AtEnd() const { return m_row.AtEnd(); }
    bool Take(BYTE& byte) { return m_row.TakeByte(byte); }
    bool Expect(BYTE wanted)
    {
        BYTE byte = 0;
        return Take(byte) && byte == wanted;
    }
    // The bytes up to the next ")", which is consumed and ends the program.
    bool TakeProgram(std::string& program)
    {
        Row bytes;
        if (!m_row.TakeUntil(')', bytes) || bytes.size() > kMaxProgramLength)
            return false;
        program.assign(bytes.begin(), bytes.end());
        program += ')';
        return true;
    }

private:
    codec::SpanReader m_row;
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
    codec::SpanReader offsets(part.data(), part.size());
    std::uint16_t first = 0, second = 0;
    if (!offsets.TakeLittleEndian16(first) || !offsets.TakeLittleEndian16(second))
        return false;
    if (first != kFirstTableOffset || second < first || second > part.size())
        return false;
    const codec::SpanReader::Bytes bytes(part);
    const std::vector<Row> transitionRows = SplitRows(bytes.subspan(first, second - first));
    const std::vector<Row> programRows = SplitRows(bytes.subspan(second));
    ResolverTables index;
    index.programs.emplace_back(")");
    index.states.resize(kStateCount);
    for (size_t s = 0; s < kStateCount; ++s) {
        ResolverState& state = index.states[s];
        if (s < programRows.size()) {
            IndexProgramRow(RowReader(programRows[s]), state, index.programs);
        } else {
            state.programRowMissing = state.faulty = true;
        }
        if (s < transitionRows.size()) {
            IndexTransitionRow(RowReader(transitionRows[s]), BYTE(s), state);
        } else {
            state.transitionRowMissing = state.faulty = true;
        }
    }
    tables = std::move(index);
    return true;
}

} // namespace qlr
