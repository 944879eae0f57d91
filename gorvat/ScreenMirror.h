// ScreenMirror: the viewer's copy of the remote screen. The working screen follows the peer's
// resize, write, fill and move packets; a commit packet copies it to the committed screen, writes
// it to the console in one call and sets the cursor and the window. The console shows only
// committed states. Owned and used by the main thread alone.
#pragma once

#include "gorvat/ScreenBuffer.h"

#include <crypto++/cryptlib.h>

namespace xol {

// Packet types from the peer.
enum IncomingPacket : BYTE { kErrorPacket = 0, kResizePacket, kCommitPacket, kWritePacket, kFillPacket, kMovePacket };

class ScreenMirror {
public:
    // `output` is the console screen buffer that commits are drawn into (not owned).
    explicit ScreenMirror(HANDLE output) : m_output(output) {}

    // Both screens become columns x rows; the console is not touched. The mirror size is the
    // command line's buffer size until the first commit.
    void ResizeScreens(WORD columns, WORD rows);
    void SetMirrorSize(COORD size) { m_mirrorSize = size; }

    // Applies the packet after its type byte; an unknown type is ignored. Fields are read before
    // anything changes, so a short packet raises XolDecodeError with the screens untouched.
    void ApplyPacket(BYTE type, CryptoPP::BufferedTransformation& packet);

    // Draws the committed screen into the console again, the cursor where the last commit put it:
    // a size change of the console may have cut its cells. Nothing before the first commit.
    void DrawAgain();

    COORD MirrorSize() const { return m_mirrorSize; }
    DWORD LastSerial() const { return m_lastSerial; }
    const ScreenBuffer& Working() const { return m_working; }
    const ScreenBuffer& Committed() const { return m_committed; }

private:
    void ApplyResize(CryptoPP::BufferedTransformation& packet);
    void ApplyCommit(CryptoPP::BufferedTransformation& packet);
    void ApplyWrite(CryptoPP::BufferedTransformation& packet);
    void ApplyFill(CryptoPP::BufferedTransformation& packet);
    void ApplyMove(CryptoPP::BufferedTransformation& packet);
    void DrawCommitted();
    void PlaceCursor();

    HANDLE m_output;
    ScreenBuffer m_working;
    ScreenBuffer m_committed;
    COORD m_mirrorSize = {0, 0};
    DWORD m_lastSerial = 0;
    bool m_committedOnce = false;
    CONSOLE_CURSOR_INFO m_cursor = {25, FALSE}; // of the last commit
    COORD m_cursorAt = {0, 0};
};

// Gives the console a buffer of columns x rows, first shrinking the window where it would not fit
// (it is never enlarged). With `raise` a failing call raises XolSystemError naming it, else false.
bool ResizeConsole(HANDLE output, WORD columns, WORD rows, bool raise);

} // namespace xol
