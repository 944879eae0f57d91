// The rich edit control, class "RichEdit20A" (load "riched20.dll" first, as on Windows). Character
// positions count UTF-16 units; a paragraph ends with one position, read back as "\r" by
// EM_GETTEXTRANGE and as "\r\n" by WM_GETTEXT. EM_STREAMIN reads plain text and a subset of RTF:
// groups, \b \i \ul \ulnone \strike \plain, \cf with a \colortbl, \fs, \par \line \tab, \'hh, \u,
// the escaped symbols and skipped destinations; other control words are ignored. Malformed RTF
// (group nesting deeper than 32, an overlong control word or number, a bad \'hh or \bin, no "{\rtf"
// header) is refused as a whole: EM_STREAMIN returns 0 with dwError ERROR_INVALID_DATA and the text
// stays as it was. A stream longer than 4 MiB ends with ERROR_BUFFER_OVERFLOW. Text beyond the
// limit (EM_EXLIMITTEXT, 32767 characters until set) is cut off.
#pragma once

#include <windows.h>

#define RICHEDIT_CLASSA "RichEdit20A"

typedef struct _charrange {
    LONG cpMin;
    LONG cpMax;  // -1: the end of the text
} CHARRANGE;

typedef struct _textrangeA {
    CHARRANGE chrg;
    LPSTR lpstrText;  // room for the range's ANSI bytes and a terminator
} TEXTRANGEA;

// A stream callback reads (EM_STREAMIN) up to cb bytes into pbBuff and sets *pcb; 0 continues, any
// other value ends the stream and becomes dwError. *pcb == 0 ends the stream.
typedef DWORD (CALLBACK* EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);

typedef struct _editstream {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
} EDITSTREAM;

typedef struct _charformat {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;  // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[LF_FACESIZE];
} CHARFORMATA;

typedef struct _charformat2a {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[LF_FACESIZE];
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    LCID lcid;
    DWORD dwReserved;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
} CHARFORMAT2A;

// The notification of a mouse message over a detected link; a non-zero answer keeps the message from
// the control.
typedef struct _enlink {
    NMHDR nmhdr;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CHARRANGE chrg;
} ENLINK;

// Messages.
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_STREAMIN (WM_USER + 73)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_AUTOURLDETECT (WM_USER + 91)
#define EM_GETAUTOURLDETECT (WM_USER + 92)
#define EM_SHOWSCROLLBAR (WM_USER + 96)

// Notifications (WM_NOTIFY) and the event mask that enables them.
#define EN_LINK 0x070B
#define ENM_NONE 0x00000000
#define ENM_LINK 0x04000000

// EM_STREAMIN formats.
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SF_RTFNOOBJS 0x0003
#define SF_UNICODE 0x0010
#define SFF_PLAINRTF 0x4000
#define SFF_SELECTION 0x8000

// EM_AUTOURLDETECT.
#define AURL_ENABLEURL 1

// EM_SETCHARFORMAT scopes.
#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

// Character format masks and effects.
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_LINK 0x00000020
#define CFM_WEIGHT 0x00400000
#define CFM_BACKCOLOR 0x04000000
#define CFM_FACE 0x20000000
#define CFM_COLOR 0x40000000
#define CFM_SIZE 0x80000000
#define CFE_BOLD 0x00000001
#define CFE_ITALIC 0x00000002
#define CFE_UNDERLINE 0x00000004
#define CFE_STRIKEOUT 0x00000008
#define CFE_LINK 0x00000020
#define CFE_AUTOBACKCOLOR CFM_BACKCOLOR
#define CFE_AUTOCOLOR CFM_COLOR

// Rich edit styles beside the edit ones.
#define ES_DISABLENOSCROLL 0x00002000L
