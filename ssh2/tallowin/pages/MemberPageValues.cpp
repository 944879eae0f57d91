// Writing the record's values into its page's controls.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "ssh2/tallowin/support/window/IpAddressField.h"
#include "ssh2/tallowin/support/window/SecureEdit.h"

namespace {

void SetText(HWND control, const std::u16string& text)
{
    SetWindowTextA(control, WideAnsi(text).c_str());
}

} // namespace

// Goes through the members in page order and skips those without a control or without a value
// pointer. Setting an edit's text raises EN_CHANGE, but OnCommand does not read that back unless
// the control has the focus.
void MemberPage::WriteValues(INT mode)
{
    MemberMap& map = m_record.GetMemberMap();
    for (const MemberMap::OrderEntry& entry : map.Order()) {
        MemberInfo* member = entry.separator ? nullptr : map.Find(entry.name);
        if (!member)
            continue;
        HWND control = member->m_control;
        switch (member->m_kind) {
        case KindBool:
            // The byte is looked at as an unsigned char, because a bool holding anything but 0 or
            // 1 gives no dependable result when read as a bool.
            if (control && member->m_bool) {
                // A stored byte other than 1 shows unchecked.
                const bool checked = *reinterpret_cast<const unsigned char*>(member->m_bool) == 1;
                SendMessageA(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            break;
        case KindWord32:
            if (control && member->m_word32)
                SetText(control, DecimalText(*member->m_word32));
            break;
        case KindByte:
            if (control && member->m_byte)
                SetText(control, DecimalText(*member->m_byte));
            break;
        case KindIpAddress:
            if (control && member->m_word32)
                SendMessageA(control, IPM_SETADDRESS_VALUE, *member->m_word32, 0);
            break;
        case KindWord32Enum:
        case KindByteEnum: {
            // Looking up a null control merely finds nothing; the next line leaves in either case.
            auto positions = m_record.m_enumCombos.find(control);
            if (!control || positions == m_record.m_enumCombos.end())
                break;
            // A member without a value pointer is treated as holding 0.
            const DWORD value = member->m_kind == KindByteEnum ? (member->m_byte ? *member->m_byte : 0)
                                                               : (member->m_word32 ? *member->m_word32 : 0);
            // The map leads from list position to value, so it is searched by value: with 5 at
            // position 0 and 7 at position 1, a stored 7 selects position 1. A value that is not
            // listed leaves the selection as it was. CB_SETCURSEL raises no CBN_SELCHANGE, so
            // nothing is stored back or marked modified.
            for (const auto& [index, listed] : positions->second)
                if (listed == value)
                    SendMessageA(control, CB_SETCURSEL, index, 0);
            break;
        }
        case KindWideString:
            if (control && member->m_wide)
                SetText(control, *member->m_wide);
            break;
        // The bytes are in the member's own code page, so they are widened with that one before
        // SetText turns them into the text of the control.
        case KindNarrowString:
            if (control && member->m_narrow)
                SetText(control, BytesToWide(member->m_narrow->data(), static_cast<DWORD>(member->m_narrow->size()),
                                             member->m_codePage));
            break;
        case KindBufferString:
            if (control && member->m_buffer)
                SetText(control, BytesToWide(member->m_buffer->c_str(), member->m_buffer->size(), member->m_codePage));
            break;
        // The control receives the block itself, so no plain text is formed in this function.
        case KindCryptString:
            if (control && member->m_crypt)
                SendMessageA(control, SecureEditSetFromBlock, 0, reinterpret_cast<LPARAM>(member->m_crypt));
            break;
        // Binary data shares the narrow string pointer with KindNarrowString, but its bytes need
        // not be text in any code page and are shown as hex.
        case KindBinaryString:
            if (control && member->m_narrow)
                SetText(control, HexEncodeBytes(reinterpret_cast<const BYTE*>(member->m_narrow->data()),
                                                static_cast<DWORD>(member->m_narrow->size())));
            break;
        case KindNested:
            // Modes 1 and 2 have reset and refreshed the nested members already (the record's RefreshControls).
            if (mode == 0 && member->m_nested && !member->m_nested->HasOwnWindow())
                member->m_nested->RefreshControls(0);
            break;
        default:
            break;
        }
    }
    // Conditions and link summaries can depend on the values, so they are evaluated once all
    // members, nested ones included, have been written.
    UpdateControlStates();
}
