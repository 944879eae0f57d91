// The class list: the standard classes by name and by their template atoms, then registered ones.
#include "window/window_class.h"

#include "kernel/fail.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::window {
namespace {

// Resolves a class name or atom to its WindowClass record, trying the fixed table of standard
// classes before the registered ones. Registration adds to the second group only, after checking
// the name against both. CreateWindowExA keeps a pointer to the record in each window, so records
// live on the heap and stay put while the list grows.
struct StandardClass {
    ATOM atom;  // the ordinal a dialog template uses; 0 for classes named only
    // Called at lookup, so the table does not depend on the order in which other source files
    // build their statics.
    const WindowClass& (*get)();
};

const StandardClass kStandardClasses[] = {
    {0x0080, ButtonClass},
    {0x0081, EditClass},
    {0x0082, StaticClass},
    {0x0085, ComboClass},
    {0, HeaderClass},
    {0, ListViewClass},
    {0, TreeViewClass},
    {0, TabControlClass},
    {0, ToolTipClass},
    {0, RichEditClass},
    {0x8002, DialogClass},
};

std::vector<std::unique_ptr<WindowClass>>& RegisteredClasses()
{
    static std::vector<std::unique_ptr<WindowClass>> classes;
    return classes;
}

bool SameName(const std::string& name, LPCSTR other)
{
    // Both names are decoded as UTF-8 first, so "BUTTON" matches "Button" and accented letters
    // fold too.
    return QString::fromStdString(name).compare(QString::fromUtf8(other), Qt::CaseInsensitive) == 0;
}

const WindowClass* FindByName(LPCSTR name)
{
    for (const StandardClass& standard : kStandardClasses)
        if (SameName(standard.get().name, name))
            return &standard.get();
    for (const auto& registered : RegisteredClasses())
        if (SameName(registered->name, name))
            return registered.get();
    return nullptr;
}

const WindowClass* FindByAtom(ATOM atom)
{
    // The test for 0 keeps classes that have only a name from matching atom 0.
    for (const StandardClass& standard : kStandardClasses)
        if (standard.atom != 0 && standard.atom == atom)
            return &standard.get();
    for (const auto& registered : RegisteredClasses())
        if (registered->atom == atom)
            return registered.get();
    return nullptr;
}

} // namespace

const WindowClass* FindWindowClass(LPCSTR nameOrAtom)
{
    if (!nameOrAtom)
        return Fail(ERROR_CANNOT_FIND_WND_CLASS, static_cast<const WindowClass*>(nullptr));
    // A value below 0x10000 is an atom, not an address, and must not be read as a string.
    const WindowClass* found = IS_INTRESOURCE(nameOrAtom)
                                   ? FindByAtom(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom)))
                                   : FindByName(nameOrAtom);
    return found ? found : Fail(ERROR_CANNOT_FIND_WND_CLASS, static_cast<const WindowClass*>(nullptr));
}

} // namespace platform::window

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
{
    using namespace platform;
    using namespace platform::window;
    // A negative cbWndExtra would become a huge size when CreateWindowExA casts it for the window
    // bytes.
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc || lpWndClass->cbWndExtra < 0 ||
        IS_INTRESOURCE(lpWndClass->lpszClassName))
        return Fail(ERROR_INVALID_PARAMETER, ATOM{0});
    if (FindByName(lpWndClass->lpszClassName))
        return Fail(ERROR_CLASS_ALREADY_EXISTS, ATOM{0});
    auto& classes = RegisteredClasses();
    auto added = std::make_unique<WindowClass>();
    added->name = lpWndClass->lpszClassName;
    // Numbered from the count before the push: the first class gets 0xC000, the second 0xC001.
    added->atom = static_cast<ATOM>(0xC000 + classes.size());
    added->procedure = lpWndClass->lpfnWndProc;
    added->windowBytes = lpWndClass->cbWndExtra;
    added->style = lpWndClass->style;
    classes.push_back(std::move(added));
    // Read from the list, since the move has emptied added.
    return classes.back()->atom;
}
