/*
 * Runs an edit control that displays only mask characters while the real text stays encrypted in
 * m_store. Each edit decrypts the text, builds a changed copy, encrypts that and rewrites the
 * masks. There is one mask per UTF-16 unit, so the control's selection offsets also index the real
 * text. WindowProc takes over typing, deletion, clipboard and undo messages, and Paste feeds the
 * clipboard back through the character messages. Other code reaches the text through the
 * SecureEdit messages and the functions at the end.
 */
#include "ssh2/tallowin/support/window/SecureEdit.h"

#include "foundation/TextScratch.h"
#include "foundation/SecureZero.h"

#include "codec/Utf16.h"

#include <algorithm>
#include <cstring>

namespace {

// Reserve a scratch text's final size before filling it, so no copy is left behind by a reallocation.
using WipedText = ScratchText<widestring>;

void Beep()
{
    MessageBeep(static_cast<UINT>(-1));
}

// The plain bytes are the text's UTF-16 units, little-endian, written in place.
void PlainFromText(datavect<BYTE>& plain, const widestring& text)
{
    if (plain.resize(static_cast<DWORD>(text.size() * 2)) != 0)
        return;
    for (size_t i = 0; i < text.size(); ++i)
        codec::StoreUtf16(plain.begin() + 2 * i, text[i], codec::ByteOrder::Little);
}

// An odd last byte is left out.
void TextFromPlain(widestring& text, const datavect<BYTE>& plain)
{
    text.reserve(plain.size() / 2);
    codec::DecodeUtf16Bytes(plain.begin(), plain.size(), codec::ByteOrder::Little, codec::OddUtf16Byte::Drop, text);
}

// Ctrl+C, Ctrl+V and Ctrl+X typed in the field become the clipboard messages.
UINT ClipboardMessageOf(BYTE code)
{
    switch (code) {
    case 3:
        return WM_COPY;
    case 22:
        return WM_PASTE;
    case 24:
        return WM_CUT;
    default:
        return 0;
    }
}

// Takes the bytes of one character. MB_ERR_INVALID_CHARS makes an incomplete sequence fail instead
// of turning into a substitute, which is how TypeAnsi learns that more bytes are needed.
bool IsWholeAnsiText(const std::string& bytes, widestring& out)
{
    WCHAR units[4];
    const int count = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                          units, 4);
    if (count <= 0)
        return false;
    out.assign(units, static_cast<std::size_t>(count));
    SecureZero(units, sizeof units);
    return true;
}

DWORD MaxAnsiCharSize()
{
    CPINFO info{};
    return GetCPInfo(CP_ACP, &info) ? info.MaxCharSize : 1;
}

} // namespace

// A store that cannot be decrypted is emptied together with the window, so the masks never stand
// for a text that is gone. The caller then gets an empty text and false.
bool SecureEdit::Decrypt(HWND window, widestring& text)
{
    text.clear();
    if (m_store.encrypted.empty())
        return true;
    ErrorInfo errors;
    if (!m_store.SetPlainFromCrypt(errors)) {
        Empty(window);
        return false;
    }
    TextFromPlain(text, m_store.plain);
    m_store.plain.resize(0);
    return true;
}

void SecureEdit::Empty(HWND window)
{
    m_store.plain.resize(0);
    m_store.encrypted.resize(0);
    SetWindowTextA(window, "");
}

// Replaces the whole content. If encryption fails, the old text is not kept: store and window both
// end up empty.
bool SecureEdit::Store(HWND window, const widestring& text)
{
    // An empty text is not encrypted; an empty encrypted buffer is what marks the field as empty
    // for Decrypt, GetText and SecureEditIsEmpty.
    if (text.empty()) {
        Empty(window);
        return true;
    }
    PlainFromText(m_store.plain, text);
    ErrorInfo errors;
    const bool encrypted = m_store.SetCryptFromPlain(errors);
    m_store.plain.resize(0);
    if (!encrypted) {
        Empty(window);
        return false;
    }
    SetWindowTextA(window, std::string(text.size(), static_cast<char>(mask)).c_str());
    return true;
}

// All three operations drop the selected range and differ in what they do around it. With "abcdef"
// and 2 to 4 selected, inserting x keeps "ab", adds "x" and appends "ef", leaving the caret at 3.
LRESULT SecureEdit::Edit(HWND window, Operation operation, WCHAR unit, DWORD repeat)
{
    WipedText text;
    Decrypt(window, text.text);
    DWORD start = 0, end = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::size_t length = text.text.size();
    // Both ends are limited to the decrypted length, so the appends below stay within the text.
    const std::size_t first = std::min<std::size_t>(std::min(start, end), length);
    const std::size_t last = std::min<std::size_t>(std::max(start, end), length);
    std::size_t keepBefore = first;
    std::size_t skipAfter = 0;
    std::size_t inserted = 0;
    // Removing a selection uses up one repeat of Delete or Backspace. Delete with a count of 3
    // removes the selection and two more units after it; with a count of 1, only the selection.
    std::size_t n = repeat;
    if (operation != Operation::Insert && first != last && n > 0)
        --n;
    if (operation == Operation::Delete)
        skipAfter = std::min(n, length - last);
    else if (operation == Operation::Backspace)
        keepBefore -= std::min(n, keepBefore);
    else
        inserted = n;

    WipedText edited;
    edited.text.reserve(keepBefore + inserted + (length - last - skipAfter));
    edited.text.append(text.text, 0, keepBefore);
    edited.text.append(inserted, unit);
    edited.text.append(text.text, last + skipAfter, std::string::npos);
    const std::size_t caret = keepBefore + inserted;
    // Store replaced the window's text, which loses the caret, so it is set again from the
    // computed position.
    if (Store(window, edited.text) && !edited.text.empty())
        SendMessageA(window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    return 0;
}

// Bytes may arrive one message at a time, so they are collected until they form a whole character.
// In a UTF-8 code page, C3 alone waits and the following A9 completes it.
LRESULT SecureEdit::TypeAnsi(HWND window, const std::string& bytes, DWORD repeat)
{
    m_pendingBytes += bytes;
    WipedText typed;
    if (!IsWholeAnsiText(m_pendingBytes, typed.text)) {
        // At the code page's longest character size further bytes cannot help, so the sequence is
        // dropped. In a single-byte code page that happens at the first invalid byte.
        if (m_pendingBytes.size() >= MaxAnsiCharSize()) {
            SecureZero(m_pendingBytes.data(), m_pendingBytes.size());
            m_pendingBytes.clear();
            Beep();
        }
        return 0;
    }
    SecureZero(m_pendingBytes.data(), m_pendingBytes.size());
    m_pendingBytes.clear();
    // A character may convert to more than one unit; each goes in at the caret left by the one
    // before.
    for (WCHAR unit : typed.text)
        Edit(window, Operation::Insert, unit, repeat);
    return 0;
}

LRESULT SecureEdit::OnChar(HWND window, WPARAM character, LPARAM lParam)
{
    const BYTE code = static_cast<BYTE>(character & 0xFF);
    const DWORD repeat = LOWORD(lParam);
    if (code == VK_BACK)
        return Edit(window, Operation::Backspace, 0, repeat);
    if (code < 0x20) {
        // During a paste, control bytes are not turned into clipboard messages, so a byte 22 in
        // the pasted text cannot start another paste. It beeps and is skipped, as line breaks are.
        const UINT clipboard = m_pasting ? 0 : ClipboardMessageOf(code);
        if (clipboard)
            SendMessageA(window, clipboard, 0, 0);
        else
            Beep();
        return 0;
    }
    return TypeAnsi(window, std::string(1, static_cast<char>(code)), repeat);
}

LRESULT SecureEdit::DeleteSelection(HWND window, bool beepWithout)
{
    DWORD start = 0, end = 0;
    SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The selection uses up the single repeat, so nothing beyond it is deleted.
    if (start != end)
        Edit(window, Operation::Delete, 0, 1);
    else if (beepWithout)
        Beep();
    return 0;
}

// Replays the clipboard's text as character messages, so pasted text follows the same rules as
// typing. SendMessageA returns only after each character is handled, which keeps m_pasting set for
// the whole loop; each exit must reset it.
LRESULT SecureEdit::Paste(HWND window)
{
    m_pasting = true;
    if (!OpenClipboard(window)) {
        m_pasting = false;
        Beep();
        return 0;
    }
    HANDLE data = IsClipboardFormatAvailable(CF_TEXT) ? GetClipboardData(CF_TEXT) : nullptr;
    const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (!text) {
        CloseClipboard();
        m_pasting = false;
        Beep();
        return 0;
    }
    // The block's size bounds the search in case the text has no terminator.
    const std::size_t length = strnlen(text, GlobalSize(data));
    for (std::size_t i = 0; i < length; ++i) {
        const BYTE byte = static_cast<BYTE>(text[i]);
        // A double-byte character travels as one message: 82 A0 is sent as 0x82A0 and split again
        // by the WM_IME_CHAR case. A lead byte at the very end goes out alone as WM_CHAR.
        if (IsDBCSLeadByte(byte) && i + 1 < length) {
            const WPARAM pair = MAKEWORD(static_cast<BYTE>(text[++i]), byte); // the lead byte high
            SendMessageA(window, WM_IME_CHAR, pair, 1);
        } else {
            SendMessageA(window, WM_CHAR, byte, 1);
        }
    }
    // The clipboard owns the memory, so it is unlocked but not freed.
    GlobalUnlock(data);
    CloseClipboard();
    m_pasting = false;
    return 0;
}

// An empty field counts as success with an empty text. Unlike Decrypt, a failure here returns 0
// and leaves store and window as they are.
LRESULT SecureEdit::GetText(widestring& out)
{
    out.clear();
    if (m_store.encrypted.empty())
        return 1;
    ErrorInfo errors;
    if (!m_store.SetPlainFromCrypt(errors))
        return 0;
    TextFromPlain(out, m_store.plain);
    m_store.plain.resize(0);
    return 1;
}

// Moves the text through out.plain and encrypts it anew there instead of copying the stored
// encrypted bytes. On failure out is left without encrypted data.
LRESULT SecureEdit::GetRecrypted(CryptBlock& out)
{
    out.plain.resize(0);
    out.encrypted.resize(0);
    if (m_store.encrypted.empty())
        return 1;
    ErrorInfo errors;
    if (!m_store.SetPlainFromCrypt(errors))
        return 0;
    out.plain.assign(m_store.plain.begin(), m_store.plain.size());
    m_store.plain.resize(0);
    const bool encrypted = out.SetCryptFromPlain(errors);
    out.plain.resize(0);
    if (!encrypted) {
        out.encrypted.resize(0);
        return 0;
    }
    return 1;
}

LRESULT SecureEdit::SetFromBlock(HWND window, CryptBlock& block)
{
    block.plain.resize(0);
    ErrorInfo errors;
    // A block without encrypted data skips decryption and so empties the field. A failed
    // decryption leaves the field's content unchanged.
    if (!block.encrypted.empty() && !block.SetPlainFromCrypt(errors))
        return 0;
    WipedText text;
    TextFromPlain(text.text, block.plain);
    block.plain.resize(0);
    return Store(window, text.text) ? 1 : 0;
}

LRESULT SecureEdit::Clear(HWND window)
{
    return SendMessageA(window, SecureEditClear, 0, 0);
}

LRESULT SecureEdit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        // Delete produces no WM_CHAR, so it is handled as a key; Backspace does produce one and is
        // handled in OnChar.
        if (wParam == VK_DELETE)
            return Edit(window, Operation::Delete, 0, LOWORD(lParam));
        break;
    case WM_KEYUP:
        if (wParam == VK_DELETE)
            return 0;
        break;
    case WM_CHAR:
        return OnChar(window, wParam, lParam);
    case WM_IME_CHAR:
        if (wParam > 0xFF) {
            const char pair[2] = {static_cast<char>(HIBYTE(wParam)), static_cast<char>(LOBYTE(wParam))};
            return TypeAnsi(window, std::string(pair, 2), LOWORD(lParam));
        }
        return OnChar(window, wParam, lParam);
    // Cutting only deletes: nothing reaches the clipboard, and the beep signals that.
    case WM_CUT:
        DeleteSelection(window, false);
        Beep();
        return 0;
    case WM_CLEAR:
        return DeleteSelection(window, true);
    // Copy and undo are refused. The control itself holds only masks, and its own undo would
    // change them without changing the store.
    case WM_COPY:
    case EM_UNDO:
    case WM_UNDO:
    case EM_REDO:
        Beep();
        return 0;
    case EM_CANUNDO:
    case EM_CANREDO:
        return 0;
    case WM_PASTE:
        return Paste(window);
    case SecureEditGetText:
        // The pointer in lParam is used directly, so the sender must be in the same process and
        // keep the object alive during the call.
        return GetText(*reinterpret_cast<widestring*>(lParam));
    case SecureEditSetText: {
        const widestring& text = *reinterpret_cast<const widestring*>(lParam);
        return Store(window, text) ? 1 : 0;
    }
    case SecureEditGetRecrypted:
        return GetRecrypted(*reinterpret_cast<CryptBlock*>(lParam));
    case SecureEditSetFromBlock:
        return SetFromBlock(window, *reinterpret_cast<CryptBlock*>(lParam));
    case SecureEditClear:
        Empty(window);
        return 1;
    case SecureEditIsEmpty:
        return m_store.encrypted.empty() ? 1 : 0;
    default:
        break;
    }
    // Caret movement, selection and painting stay with the edit control, which works on the masks.
    return CallPrevious(window, message, wParam, lParam);
}

// The window must have a SecureEdit handler and text must not be null, as the handler dereferences
// it unchecked.
BOOL SecureEdit_GetText(HWND window, widestring* text)
{
    return static_cast<BOOL>(SendMessageA(window, SecureEditGetText, 0, reinterpret_cast<LPARAM>(text)));
}

BOOL SecureEdit_GetRecrypted(HWND window, CryptBlock* block)
{
    return static_cast<BOOL>(SendMessageA(window, SecureEditGetRecrypted, 0, reinterpret_cast<LPARAM>(block)));
}

// The block is decrypted in place during the call, so it cannot be const; its plain buffer is
// emptied again.
BOOL SecureEdit_SetFromCryptBlock(HWND window, CryptBlock* block)
{
    return static_cast<BOOL>(SendMessageA(window, SecureEditSetFromBlock, 0, reinterpret_cast<LPARAM>(block)));
}

BOOL SecureEdit_IsEmpty(HWND window)
{
    return static_cast<BOOL>(SendMessageA(window, SecureEditIsEmpty, 0, 0));
}
