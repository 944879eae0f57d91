// An emulator with the compiled xterm description on a screen buffer of the in-memory console (no
// terminal): 20 columns by 10 rows in a buffer of 30 rows. What it sends back is recorded.
#pragma once

#include "wembic/InstructionResolver.h"
#include "wembic/TerminalEmulator.h"
#include "wembic/TerminalInputSink.h"
#include "wembic/Utf8Text.h"
#include "wembic/tests/ChannelRecorder.h"

#include "console/console_state.h"
#include "foundation/ConsoleSize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Each test gets a fresh emulator, sink and screen buffer through SetUp, feeds bytes and compares
// cells, cursor, title or m_sent. m_sent is declared before the emulator, so it still exists while
// the emulator is destroyed.
class TerminalFixture : public testing::Test {
protected:
    static constexpr SHORT kColumns = 20;
    static constexpr SHORT kRows = 10;
    static constexpr SHORT kBufferRows = 30;

    void SetUp() override { Start(WEMBIC_XTERM); }
    void TearDown() override
    {
        // The sink goes before the emulator it was built on, and the earlier buffer becomes active
        // again before the handle of the test's own buffer is closed.
        m_sink.reset();
        m_emulator.reset();
        SetConsoleActiveScreenBuffer(m_previous);
        CloseHandle(m_output);
        CloseHandle(m_input);
    }

    void Start(const std::string& description)
    {
        m_output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(m_output, INVALID_HANDLE_VALUE);
        // The window is smaller than the buffer, so 30 - 10 = 20 rows remain for scroll-back.
        ConsoleSizeSetter(m_output, {kColumns, kBufferRows}, {kColumns, kRows});
        {
            auto& console = platform::console::TheConsole();
            std::lock_guard guard(console.lock);
            // The active buffer has to be noted before the call below replaces it. The inner scope
            // ends the console lock first, so the later calls run without it.
            m_previous = platform::console::NewOutputHandle(console.active);
        }
        ASSERT_TRUE(SetConsoleActiveScreenBuffer(m_output));
        m_input = platform::console::NewInputHandle();
        m_emulator = std::make_unique<qlr::TerminalEmulator>(description, "T", new ChannelRecorder(m_sent),
                                                             qlr::ConsoleHandles{m_input, m_output});
        m_sink = std::make_unique<qlr::TerminalInputSink>(*m_emulator, std::make_unique<qlr::InstructionResolver>(description));
        // Sink and emulator are linked both ways, so this second link can only be made once both
        // exist.
        m_emulator->SetInputSink(m_sink.get());
    }

    void Feed(const std::string& bytes)
    {
        m_sink->Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    }
    // Row y of the terminal screen (of the active screen), trailing blanks removed, as UTF-8.
    std::string Row(int y)
    {
        const int columns = m_emulator->Columns();
        std::u16string text(size_t(columns), u' ');
        DWORD read = 0;
        // Rows count from the emulator's origin row and come from its active output, so a switch
        // to another screen buffer is followed; BufferRow instead reads m_output by absolute row.
        const COORD at{0, SHORT(m_emulator->OriginRow() + y)};
        ReadConsoleOutputCharacterW(m_emulator->ActiveOutput(), reinterpret_cast<LPWSTR>(text.data()), DWORD(columns), at, &read);
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        std::string out;
        for (char16_t c : text)
            qlr::AppendUtf8(out, c);
        return out;
    }
    // Rows 0 to n - 1 joined by "|".
    std::string Screen(int n = kRows)
    {
        std::string out;
        for (int y = 0; y < n; ++y)
            out += (y ? "|" : "") + Row(y);
        // Blank rows at the bottom leave only separators, which go; blank rows between others
        // stay, as in a||b.
        while (out.size() >= 1 && out.back() == '|')
            out.pop_back();
        return out;
    }
    // A buffer row by its console row (scroll-back included).
    std::string BufferRow(int y)
    {
        std::u16string text(size_t(kColumns), u' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(m_output, reinterpret_cast<LPWSTR>(text.data()), kColumns, {0, SHORT(y)}, &read);
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        // Each unit is narrowed to one char, so this suits ASCII rows; Row encodes to UTF-8.
        return std::string(text.begin(), text.end());
    }
    WORD Attribute(int x, int y)
    {
        WORD attribute = 0;
        DWORD read = 0;
        ReadConsoleOutputAttribute(m_emulator->ActiveOutput(), &attribute, 1,
                                   {SHORT(x), SHORT(m_emulator->OriginRow() + y)}, &read);
        return attribute;
    }
    std::string Cursor()
    {
        const COORD c = m_emulator->Cursor();
        return std::to_string(c.X) + "," + std::to_string(c.Y);
    }
    std::u16string Title()
    {
        // Holds 255 units and the closing zero, at which the returned string ends.
        char16_t title[256] = {};
        GetConsoleTitleW(reinterpret_cast<LPWSTR>(title), 256);
        return title;
    }

    std::string m_sent;
    HANDLE m_output = nullptr;
    HANDLE m_input = nullptr;
    HANDLE m_previous = nullptr;
    std::unique_ptr<qlr::TerminalEmulator> m_emulator;
    std::unique_ptr<qlr::TerminalInputSink> m_sink;
};
