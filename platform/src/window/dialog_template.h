// Reading a classic dialog template (DLGTEMPLATE and its DLGITEMTEMPLATE items) from memory.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::window {

struct TemplateItem {
    DLGITEMTEMPLATE header;
    std::string className;  // empty when classAtom is set
    WORD classAtom = 0;
    std::string text;       // ANSI
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    DLGTEMPLATE header;
    std::string className;
    std::string title;      // ANSI
    WORD pointSize = 0;
    std::string faceName;   // ANSI; empty without DS_SETFONT
    std::vector<TemplateItem> items;
};

// Parses the template. False when it names a menu or a class by name, or when an ordinal field is cut off.
// The layer reads no further than the fields tell; the caller vouches that they lie in memory.
bool ReadDialogTemplate(const BYTE* bytes, DialogTemplate& out);

} // namespace platform::window
