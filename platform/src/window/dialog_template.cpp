// Template layout: every field on a 2-byte boundary, each item on a 4-byte boundary from the start.
// A name or ordinal field is 0 (none), 0xFFFF and an ordinal, or a UTF-16 string with its zero.
#include "window/dialog_template.h"

#include "kernel/codepage_registry.h"

#include <cstring>

namespace platform::window {
namespace {

class TemplateReader {
public:
    explicit TemplateReader(const BYTE* start) : start_(start) {}

    template <class T>
    T Read()
    {
        T value;
        std::memcpy(&value, start_ + offset_, sizeof value);
        offset_ += sizeof value;
        return value;
    }

    // A UTF-16 string up to its zero unit, in ANSI.
    std::string ReadString()
    {
        std::u16string text;
        for (WORD unit = Read<WORD>(); unit != 0; unit = Read<WORD>())
            text += static_cast<char16_t>(unit);
        return WideToAnsi(text);
    }

    // A name-or-ordinal field: returns the ordinal, or 0 with name set (empty for "none").
    WORD ReadNameOrOrdinal(std::string& name)
    {
        WORD first;
        std::memcpy(&first, start_ + offset_, sizeof first);
        if (first == 0xFFFF) {
            offset_ += 2;
            return Read<WORD>();
        }
        name = ReadString();
        return 0;
    }

    void AlignTo(std::size_t boundary) { offset_ = (offset_ + boundary - 1) / boundary * boundary; }
    void Skip(std::size_t bytes) { offset_ += bytes; }
    const BYTE* Here() const { return start_ + offset_; }

private:
    const BYTE* start_;
    std::size_t offset_ = 0;
};

} // namespace

bool ReadDialogTemplate(const BYTE* bytes, DialogTemplate& out)
{
    TemplateReader reader(bytes);
    out.header = reader.Read<DLGTEMPLATE>();
    std::string menu;
    if (reader.ReadNameOrOrdinal(menu) != 0 || !menu.empty())
        return false;
    out.className.clear();
    if (reader.ReadNameOrOrdinal(out.className) != 0)
        return false;
    out.title = reader.ReadString();
    if (out.header.style & DS_SETFONT) {
        out.pointSize = reader.Read<WORD>();
        out.faceName = reader.ReadString();
    }
    out.items.clear();
    for (WORD i = 0; i < out.header.cdit; ++i) {
        reader.AlignTo(4);
        TemplateItem item;
        item.header = reader.Read<DLGITEMTEMPLATE>();
        item.classAtom = reader.ReadNameOrOrdinal(item.className);
        std::string text;
        const WORD textOrdinal = reader.ReadNameOrOrdinal(text);
        item.text = textOrdinal ? std::string() : text;
        const WORD extra = reader.Read<WORD>();
        item.creationData.assign(reader.Here(), reader.Here() + extra);
        reader.Skip(extra);
        out.items.push_back(std::move(item));
    }
    return true;
}

} // namespace platform::window
