// The rich edit's widget and the parts of its window procedure, one file each: text and streaming
// (control_richedit_text.cpp), character formats (control_richedit_format.cpp), lines, scrolling and
// geometry (control_richedit_view.cpp), link detection (control_richedit_links.cpp). Positions are
// positions of the widget's document: one per UTF-16 unit, one per paragraph end.
#pragma once

#include "window/control_richedit_reader.h"
#include "window/window_object.h"

#include <richedit.h>

#include <QMargins>
#include <QTextEdit>

#include <vector>

namespace platform::window {

struct TextSpan {
    int start;
    int end;  // one past the last position
};

class RichEditWidget final : public QTextEdit {
public:
    RichEditWidget(HWND handle, DWORD style, QWidget* parent);

    const HWND handle;
    const bool multiLine;
    DWORD eventMask = ENM_NONE;
    bool detectLinks = false;
    std::vector<TextSpan> links;       // detected links, in text order
    int textLimit = 32767;             // characters
    QMargins formatMargins;            // the formatting rectangle inside the frame
    COLORREF background;

    bool syncing = false;              // SyncLayout is running

    // Characters in the document, paragraph ends included, the final one not.
    int Length() const;
    // Lays the viewport out inside the formatting margins at the widget's present size.
    void ApplyFormatMargins() { setViewportMargins(formatMargins); }

protected:
    void resizeEvent(QResizeEvent* event) override;
};

RichEditWidget* RichEditOf(HWND handle);

// Text (control_richedit_text.cpp).
std::string RichEditText(const WindowObject& window);                 // WM_GETTEXT form, "\r\n" paragraphs
void SetRichEditWindowText(WindowObject& window, const std::string& text);
bool ReplaceAllText(RichEditWidget& edit, const std::string& ansi);   // "{\rtf" texts read as RTF
LRESULT StreamIn(RichEditWidget& edit, WPARAM format, EDITSTREAM* stream);
LRESULT ReplaceSelection(RichEditWidget& edit, LPCSTR ansi);
LRESULT TextRange(const RichEditWidget& edit, TEXTRANGEA* range);
LRESULT GetSelection(const RichEditWidget& edit, CHARRANGE* range);
LRESULT SetSelection(RichEditWidget& edit, LONG first, LONG last);
LRESULT GetEditSelection(const RichEditWidget& edit, WPARAM startOut, LPARAM endOut);

// Character formats and colours (control_richedit_format.cpp).
LRESULT SetCharFormat(RichEditWidget& edit, WPARAM scope, const CHARFORMATA* format);
LRESULT GetCharFormat(const RichEditWidget& edit, WPARAM scope, CHARFORMATA* format);
QTextCharFormat CharFormatOfRun(const RichTextFormat& format);
LRESULT SetBackground(RichEditWidget& edit, WPARAM useSystem, LPARAM colour);

// Lines, scrolling and geometry (control_richedit_view.cpp). Each query lays the document out first,
// at the width the control has now, also while it is hidden.
void SyncLayout(RichEditWidget& edit);
LRESULT LineCount(RichEditWidget& edit);
LRESULT FirstVisibleLine(RichEditWidget& edit);
LRESULT ScrollLines(RichEditWidget& edit, LPARAM lines);
LRESULT VerticalScroll(RichEditWidget& edit, WPARAM request);
LRESULT ScrollCaret(RichEditWidget& edit);
LRESULT SetScrollBarShown(WindowObject& window, RichEditWidget& edit, WPARAM bar, LPARAM show);
LRESULT SetFormatRect(RichEditWidget& edit, const RECT* rect);
LRESULT GetFormatRect(RichEditWidget& edit, RECT* rect);
LRESULT PositionOfCharacter(RichEditWidget& edit, POINTL* point, LPARAM position);
// The position of the character under a client point, or -1.
int CharacterAt(RichEditWidget& edit, QPoint client);

// Links (control_richedit_links.cpp).
void DetectLinks(RichEditWidget& edit);
LRESULT SetLinkDetection(RichEditWidget& edit, WPARAM enable);
// A mouse message over a link asks the parent with EN_LINK when ENM_LINK is set; true: the parent took it.
bool LinkTakenByParent(RichEditWidget& edit, UINT message, WPARAM wParam, LPARAM lParam, QPoint client);
// WM_SETCURSOR over a link shows the hand unless the parent takes the EN_LINK notice; false: not over one.
bool SetLinkCursor(RichEditWidget& edit, WPARAM wParam, LPARAM lParam);

} // namespace platform::window
