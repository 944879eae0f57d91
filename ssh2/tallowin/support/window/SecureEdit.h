// SecureEdit: a handler for a single-line edit control that keeps the typed text only encrypted, under
// keys of its own; the window shows one mask character per UTF-16 unit. The owner reads and writes the
// text through the private messages below. Copying out, undo and redo are refused with a beep.
#pragma once

#include "foundation/KeyedCryptBlock.h"
#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include "foundation/TextClasses.h"

#include <string>

// Private messages (wParam 0); each returns 1 on success, 0 on failure.
constexpr UINT SecureEditGetText = 0x590;       // lParam: widestring* receiving the text
constexpr UINT SecureEditSetText = 0x591;       // lParam: const widestring*
constexpr UINT SecureEditGetRecrypted = 0x592;  // lParam: CryptBlock* receiving the text under its keys
constexpr UINT SecureEditSetFromBlock = 0x593;  // lParam: CryptBlock* decrypted with its keys
constexpr UINT SecureEditClear = 0x594;         // lParam: 0
constexpr UINT SecureEditIsEmpty = 0x595;       // lParam: 0; 1 when no text is stored

class SecureEdit : public SubclassHandler {
public:
    // Draws the field's keys; call once before subclassing.
    bool GenerateKeys(ErrorInfo& errors) { return m_store.GenerateKeys(errors); }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    static LRESULT Clear(HWND window);

    BYTE mask = '*';

private:
    enum class Operation { Insert, Delete, Backspace };

    LRESULT Edit(HWND window, Operation operation, WCHAR unit, DWORD repeat);
    LRESULT TypeAnsi(HWND window, const std::string& bytes, DWORD repeat);
    LRESULT OnChar(HWND window, WPARAM character, LPARAM lParam);
    LRESULT Paste(HWND window);
    LRESULT DeleteSelection(HWND window, bool beepWithout);

    // The stored text, or an empty text after a failed decryption (which also empties the field).
    bool Decrypt(HWND window, widestring& text);
    // Stores the text encrypted and shows its masks; a failure empties the field. False on failure.
    bool Store(HWND window, const widestring& text);
    void Empty(HWND window);

    LRESULT GetText(widestring& out);
    LRESULT GetRecrypted(CryptBlock& out);
    LRESULT SetFromBlock(HWND window, CryptBlock& block);

    KeyedCryptBlock m_store;
    std::string m_pendingBytes;  // lead bytes of a multi-byte ANSI character still incomplete
    bool m_pasting = false;
};

BOOL SecureEdit_GetText(HWND window, widestring* text);
BOOL SecureEdit_GetRecrypted(HWND window, CryptBlock* block);
BOOL SecureEdit_SetFromCryptBlock(HWND window, CryptBlock* block);
BOOL SecureEdit_IsEmpty(HWND window);
