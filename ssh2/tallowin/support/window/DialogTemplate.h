// In-memory dialog templates in the classic layout (DLGTEMPLATE, DLGITEMTEMPLATE), texts in UTF-16
// with a zero unit. Two builders: an object model serialized in one pass, and a byte builder that edits
// the template bytes step by step (create, title, font, then each item and its text).
//
// Template: style(4) exStyle(4) count(2) x y cx cy(2 each) menu class title [pointSize(2) face];
// items start on 4-byte offsets: style(4) exStyle(4) x y cx cy id(2 each) class text dataSize(2) data.
// A name field is 0, 0xFFFF and an ordinal, or a zero-terminated UTF-16 name.
#pragma once

#include "DuDarLib/datavect.h"
#include "foundation/TextClasses.h"

#include <windows.h>

#include <vector>

class DialogItemBase {
public:
    bool classIsName = true;
    bool textIsString = true;
};

class DialogItem : public DialogItemBase {
public:
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD x = 0, y = 0, width = 0, height = 0, id = 0;
    widestring className;
    WORD classOrdinal = 0;
    widestring text;
    WORD textOrdinal = 0;
    std::vector<BYTE> creationData;

    // The item's bytes, without leading alignment. Creation data above 65,535 bytes is dropped (size 0).
    std::vector<BYTE> Serialize() const;
};

class DialogTemplateBase {
public:
    bool hasMenuOrdinal = false;
    bool hasMenuName = false;
    bool hasClassOrdinal = false;
    bool hasClassName = false;
    bool hasPointSize = false;
    bool hasFaceName = false;
};

class DialogTemplate : public DialogTemplateBase {
public:
    DWORD style = 0;
    DWORD exStyle = 0;
    WORD itemCount = 0, x = 0, y = 0, width = 0, height = 0;
    WORD menuOrdinal = 0, classOrdinal = 0;
    widestring menuName, className, title, faceName;
    WORD pointSize = 0;
    std::vector<DialogItem> items;

    // Each sets DS_SETFONT exactly when both point size and face name are given.
    void SetFontSize(WORD size);
    void SetFontName(const widestring& face);
    // itemCount := the number of items, 0xFFFF above 65,534.
    void UpdateItemCount();
    // The whole template; style's DS_SETFONT and the count written agree with the fields.
    std::vector<BYTE> Serialize() const;
};

// The byte builder. Each call works on a vector that holds one template made by DlgTemplateCreate; a
// failed allocation leaves the vector's allocation-failed marker set.
void DlgTemplateCreate(datavect<BYTE>& bytes, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                       WORD itemCount);
void DlgTemplateSetTitle(datavect<BYTE>& bytes, const widestring& title);
void DlgTemplateSetFont(datavect<BYTE>& bytes, WORD pointSize, const widestring& face);
void DlgTemplateAddItem(datavect<BYTE>& bytes, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                        const widestring& className, WORD id);
// Inserts the text before the last item's creation-data word.
void DlgTemplateAppendText(datavect<BYTE>& bytes, const widestring& text);
