// Cutting the terminal byte stream into text runs and instructions.
#include "wembic/TerminalInputSink.h"

#include "wembic/QlrException.h"

namespace qlr {

TerminalInputSink::TerminalInputSink(TerminalTarget& terminal, std::unique_ptr<InstructionResolver> resolver)
    : m_terminal(terminal), m_resolver(std::move(resolver))
{
}

int TerminalInputSink::RunSequence(const BYTE* start, const BYTE*& cursor, const BYTE* end, std::string_view program)
{
    int r = -2;
    do {
        m_machine.Run(*cursor, program);
        ++cursor;
        if (cursor == end) {
            if (m_resolver->InFinalState())
                return m_resolver->FinalCode();
            if (size_t(cursor - start) >= kMaxSequenceLength)
                return kDropped;
            m_paused = Paused{true, m_resolver->State(), size_t(cursor - start)};
            return kIncomplete;
        }
        if (size_t(cursor - start) >= kMaxSequenceLength && !m_resolver->InFinalState())
            return kDropped;
        r = m_resolver->ResolveByte(*cursor, program);
    } while (r == -2);
    if (r == -1)
        throw IRsException(3);
    return r;
}

int TerminalInputSink::ResolveNext(const BYTE*& cursor, const BYTE* end, const ParameterList*& parameters)
{
    m_resolver->Reset();
    std::string_view program;
    int r = m_resolver->ResolveByte(*cursor, program);
    if (r == -1) {
        ++cursor;
        while (cursor < end && *cursor != 0 && m_resolver->IsPlainText(*cursor)) // a NUL ends the run
            ++cursor;
        return kTextRun;
    }
    if (r == -2) {
        m_machine.Clear();
        m_machine.Parameters().count = 0;
        r = RunSequence(cursor, cursor, end, program);
    }
    parameters = &m_machine.Parameters();
    return r;
}

bool TerminalInputSink::HandleItem(const BYTE*& cursor, const BYTE* end, bool resume)
{
    m_terminal.CheckTerminal();
    const BYTE* const start = cursor;
    const ParameterList* parameters = &m_machine.Parameters();
    int r = 0;
    if (resume) {
        const Paused paused = m_paused;
        m_paused = Paused{};
        m_resolver->Resume(paused.state);
        cursor = start + paused.consumed;
        std::string_view program;
        r = m_resolver->ResolveByte(*cursor, program);
        if (r == -2) {
            r = RunSequence(start, cursor, end, program);
        } else if (r == -1) {
            throw IRsException(3);
        }
    } else {
        r = ResolveNext(cursor, end, parameters);
    }
    if (r == kIncomplete) {
        cursor = start;
        return false;
    }
    if (r == kTextRun) {
        const BYTE* run = start;
        if (m_terminal.outputRaw(run, cursor, end) == kIncomplete) {
            cursor = run;
            return false;
        }
    } else if (r != kDropped) {
        m_terminal.ExecuteInstruction(r, *parameters);
    }
    return true;
}

const BYTE* TerminalInputSink::Walk(const BYTE* begin, const BYTE* end)
{
    const BYTE* cursor = begin;
    bool resume = m_paused.active && size_t(end - begin) > m_paused.consumed;
    if (!resume)
        m_paused = Paused{};
    while (cursor < end) {
        if (*cursor == 0) {
            ++cursor;
            continue;
        }
        const BYTE* const itemStart = cursor;
        try {
            const bool resuming = resume;
            resume = false;
            if (!HandleItem(cursor, end, resuming))
                return cursor;
        } catch (const QlrException& error) {
            if (error.Code() == 1) {
                MessageBoxA(nullptr, error.what(), "Lantry Error", MB_ICONSTOP | MB_SETFOREGROUND);
            } else if (error.Code() == 5 || error.Code() == 6) {
                m_terminal.ShowErrorInTitle(error.what());
            }
        }
        if (cursor == itemStart)
            ++cursor; // every item uses at least one byte
    }
    return end;
}

size_t TerminalInputSink::Put2(const CryptoPP::byte* data, size_t length, int, bool)
{
    if (length == 0 && m_tail.empty())
        return 0;
    std::vector<BYTE> bytes;
    const BYTE* begin = data;
    const BYTE* end = data + length;
    if (!m_tail.empty()) {
        bytes.swap(m_tail);
        bytes.insert(bytes.end(), data, data + length);
        begin = bytes.data();
        end = begin + bytes.size();
    }
    const BYTE* held = Walk(begin, end);
    m_tail.assign(held, end);
    return 0;
}

} // namespace qlr
