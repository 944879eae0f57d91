// The IPv4 address field: a host window with four numeric octet edits. The address is a 32-bit value
// with the first octet in the high byte. The octets' focus and text changes reach the host's parent as
// the host's own edit notifications.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

#define IPM_GETADDRESS_VALUE 0x59A  // wParam: DWORD* that receives the address
#define IPM_SETADDRESS_VALUE 0x59B  // wParam: the address

// Handler of the host window; its attach creates the octet edits.
class IpAddressField : public SubclassHandler {
public:
    explicit IpAddressField(HFONT font) : m_font(font) {}
    void Attach(HWND host) override;
    LRESULT WindowProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND m_octets[4] = {};
    HFONT m_font;
};

// Handler of octet edit `index` (0 to 3).
class IpOctetEdit : public SubclassHandler {
public:
    IpOctetEdit(int index, HFONT font) : m_index(index), m_font(font) {}
    void Attach(HWND edit) override;
    LRESULT WindowProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void MoveFocus(HWND edit, bool previous) const;

    int m_index;
    HFONT m_font;
};
