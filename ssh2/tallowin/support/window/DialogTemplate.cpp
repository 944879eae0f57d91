/*
 * Writes dialog templates as little-endian bytes in two ways. DialogTemplate::Serialize walks the
 * object model once and appends field after field to a plain vector. The DlgTemplate functions
 * store no offsets: each finds its place by skipping the fields in front of it. They expect
 * DlgTemplateCreate first, then title and font, then for each item DlgTemplateAddItem followed by
 * DlgTemplateAppendText. In both ways DS_SETFONT in the style tells whether a font block follows
 * the title.
 */
#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include "codec/LittleEndian.h"
#include "codec/Utf16.h"

#include <cstring>

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
// Style and extended style take 8 bytes, the count and four coordinates 10, so the menu field
// starts at 18.
constexpr DWORD kMenuOffset = 18;
constexpr std::size_t kMaxItemCount = 65534;

void Put16(std::vector<BYTE>& out, WORD value) { codec::AppendLittleEndian16(out, value); }

// Stored in place: g++ 12 falsely reports an appended range here as overflowing (-Wstringop-overflow).
void Put32(std::vector<BYTE>& out, DWORD value) { codec::StoreLittleEndian32(&*out.insert(out.end(), 4, 0), value); }

// An empty text is just the zero word, the same bytes as an absent field.
void PutText(std::vector<BYTE>& out, const widestring& text)
{
    codec::EncodeUtf16Bytes(text, codec::ByteOrder::Little, out);
    Put16(out, 0);
}

void PutNameOrOrdinal(std::vector<BYTE>& out, bool isName, const widestring& name, WORD ordinal)
{
    if (isName) {
        PutText(out, name);
    } else {
        Put16(out, kOrdinalMark);
        Put16(out, ordinal);
    }
}

// A template field that may be absent (the word 0), an ordinal or a name.
void PutOptional(std::vector<BYTE>& out, bool hasOrdinal, WORD ordinal, bool hasName, const widestring& name)
{
    // The ordinal wins when both flags are set.
    if (hasOrdinal)
        PutNameOrOrdinal(out, false, name, ordinal);
    else if (hasName)
        PutText(out, name);
    else
        Put16(out, 0);
}

bool HasFont(const DialogTemplate& dialog)
{
    return dialog.hasPointSize && dialog.hasFaceName;
}

// A reader uses this bit to decide whether to expect the font block; a wrong bit would make it
// misread everything after the title.
DWORD WithFontFlag(DWORD style, bool font)
{
    return font ? style | DS_SETFONT : style & ~static_cast<DWORD>(DS_SETFONT);
}

WORD CountWord(std::size_t count)
{
    // Without the cap, 65,536 items would be cast to 0.
    return count > kMaxItemCount ? 0xFFFF : static_cast<WORD>(count);
}

// Byte-builder helpers over the template vector.
WORD Read16(const datavect<BYTE>& bytes, DWORD at)
{
    return codec::LoadLittleEndian16(bytes.begin() + at);
}

// The offset just behind the field starting at `at`: 4 bytes for an ordinal, else up to its zero unit.
DWORD SkipField(const datavect<BYTE>& bytes, DWORD at)
{
    // With "OK" at 22 the zero unit is at 26 and the result is 28; an absent field at 18 gives 20.
    if (Read16(bytes, at) == kOrdinalMark)
        return at + 4;
    while (Read16(bytes, at) != 0)
        at += 2;
    return at + 2;
}

DWORD TitleOffset(const datavect<BYTE>& bytes)
{
    return SkipField(bytes, SkipField(bytes, kMenuOffset));
}

void InsertBytes(datavect<BYTE>& bytes, DWORD at, const std::vector<BYTE>& inserted)
{
    // The bytes are inserted as zeros and then filled through the returned pointer; a null pointer
    // skips the copy.
    BYTE* where = bytes.insert(bytes.begin() + at, static_cast<INT>(inserted.size()), 0);
    if (where && !inserted.empty())
        std::memcpy(where, inserted.data(), inserted.size());
}

void AppendBytes(datavect<BYTE>& bytes, const std::vector<BYTE>& appended)
{
    bytes.append(appended.data(), static_cast<DWORD>(appended.size()));
}

DWORD ReadStyle(const datavect<BYTE>& bytes)
{
    return codec::LoadLittleEndian32(bytes.begin());
}

void WriteStyle(datavect<BYTE>& bytes, DWORD style)
{
    codec::StoreLittleEndian32(bytes.begin(), style);
}

std::vector<BYTE> TextBytes(const widestring& text)
{
    std::vector<BYTE> out;
    PutText(out, text);
    return out;
}

} // namespace

std::vector<BYTE> DialogItem::Serialize() const
{
    std::vector<BYTE> out;
    Put32(out, style);
    Put32(out, exStyle);
    for (WORD value : {x, y, width, height, id})
        Put16(out, value);
    PutNameOrOrdinal(out, classIsName, className, classOrdinal);
    PutNameOrOrdinal(out, textIsString, text, textOrdinal);
    // The size word has 16 bits, so larger data cannot be described. A size of 0 still ends the
    // item properly.
    if (creationData.size() > 0xFFFF) {
        Put16(out, 0);
        return out;
    }
    Put16(out, static_cast<WORD>(creationData.size()));
    out.insert(out.end(), creationData.begin(), creationData.end());
    return out;
}

void DialogTemplate::SetFontSize(WORD size)
{
    pointSize = size;
    hasPointSize = true;
    // Size and name can be set in either order. After the first of the two the bit is cleared,
    // even if the style came with it, and the second sets it.
    style = WithFontFlag(style, HasFont(*this));
}

void DialogTemplate::SetFontName(const widestring& face)
{
    faceName = face;
    hasFaceName = true;
    style = WithFontFlag(style, HasFont(*this));
}

void DialogTemplate::UpdateItemCount()
{
    itemCount = CountWord(items.size());
}

std::vector<BYTE> DialogTemplate::Serialize() const
{
    std::vector<BYTE> out;
    // Flag and count are worked out here from the fields and the items, so a stale itemCount has
    // no effect on the output.
    Put32(out, WithFontFlag(style, HasFont(*this)));
    Put32(out, exStyle);
    for (WORD value : {CountWord(items.size()), x, y, width, height})
        Put16(out, value);
    PutOptional(out, hasMenuOrdinal, menuOrdinal, hasMenuName, menuName);
    PutOptional(out, hasClassOrdinal, classOrdinal, hasClassName, className);
    PutText(out, title);
    if (HasFont(*this)) {
        Put16(out, pointSize);
        PutText(out, faceName);
    }
    for (const DialogItem& item : items) {
        out.resize(out.size() + out.size() % 4, 0);
        const std::vector<BYTE> itemBytes = item.Serialize();
        out.insert(out.end(), itemBytes.begin(), itemBytes.end());
    }
    return out;
}

void DlgTemplateCreate(datavect<BYTE>& bytes, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                       WORD itemCount)
{
    std::vector<BYTE> out;
    // No font block is written yet, so the bit must be clear until DlgTemplateSetFont adds one.
    Put32(out, WithFontFlag(style, false));
    Put32(out, exStyle);
    // DlgTemplateAddItem does not change this count, so the caller must pass the number of items
    // it is going to add.
    for (WORD value : {itemCount, x, y, width, height})
        Put16(out, value);
    // Menu, class and title start as empty words, which makes a new template 24 bytes long.
    for (int field = 0; field < 3; ++field)
        Put16(out, 0);
    bytes.assign(out.data(), static_cast<DWORD>(out.size()));
}

void DlgTemplateSetTitle(datavect<BYTE>& bytes, const widestring& title)
{
    const DWORD at = TitleOffset(bytes);
    // Replacing the title moves everything behind it. Items are aligned when they are appended, so
    // the title, like the font, has to be set before the first item.
    bytes.erase(bytes.begin() + at, bytes.begin() + SkipField(bytes, at));
    InsertBytes(bytes, at, TextBytes(title));
}

void DlgTemplateSetFont(datavect<BYTE>& bytes, WORD pointSize, const widestring& face)
{
    const DWORD at = SkipField(bytes, TitleOffset(bytes));
    const DWORD style = ReadStyle(bytes);
    // With the bit set a font block is already there: 2 bytes of point size, then the face name,
    // which SkipField passes. It is removed so that the new one takes its place.
    if (style & DS_SETFONT)
        bytes.erase(bytes.begin() + at, bytes.begin() + SkipField(bytes, at + 2));
    else
        WriteStyle(bytes, style | DS_SETFONT);
    std::vector<BYTE> block;
    Put16(block, pointSize);
    PutText(block, face);
    InsertBytes(bytes, at, block);
}

void DlgTemplateAddItem(datavect<BYTE>& bytes, DWORD style, DWORD exStyle, WORD x, WORD y, WORD width, WORD height,
                        const widestring& className, WORD id)
{
    std::vector<BYTE> out;
    // The builder writes whole words, so the remainder is 0 or 2 and one zero word is enough: 24
    // bytes need none, 26 need one.
    if (bytes.size() % 4)
        Put16(out, 0);
    Put32(out, style);
    Put32(out, exStyle);
    for (WORD value : {x, y, width, height, id})
        Put16(out, value);
    PutText(out, className);
    // This word is the creation-data size. The item's text is not there yet, so
    // DlgTemplateAppendText must follow once per item, even for an empty text.
    Put16(out, 0);
    AppendBytes(bytes, out);
}

void DlgTemplateAppendText(datavect<BYTE>& bytes, const widestring& text)
{
    // The last two bytes are that size word, so the text lands between it and the class name.
    InsertBytes(bytes, bytes.size() - 2, TextBytes(text));
}
