/*
 * Passes arguments and switch names between narrow text and the wide command-line parser through a
 * wide temporary that is zeroed on each return path.
 */
#include "ssh2/tallowin/support/CmdLineNarrow.h"

#include "foundation/TextConversion.h"

namespace {

// Zeroes a wide temporary unit by unit, from the last, when it goes out of scope.
class WideWiper {
public:
    explicit WideWiper(widestring& text) : m_text(text) {}
    WideWiper(const WideWiper&) = delete;
    WideWiper& operator=(const WideWiper&) = delete;
    ~WideWiper()
    {
        // Volatile keeps the compiler from dropping writes to memory that is about to be released.
        volatile WCHAR* units = m_text.data();
        for (size_t i = m_text.size(); i > 0; --i)
            units[i - 1] = 0;
    }

private:
    widestring& m_text;
};

} // namespace

bool GetParam(CmdLine& commandLine, DWORD index, cpstring& out, bool mark)
{
    widestring wide;
    // Declared after wide, so it is destroyed first, while the text still exists.
    WideWiper wiper(wide);
    if (!commandLine.GetParam(index, wide, mark))
        return false;
    WideToCodePage(wide, out);
    return true;
}

bool HasSwitch(CmdLine& commandLine, const cpstring& name, bool mark)
{
    widestring wide;
    WideWiper wiper(wide);
    CodePageToWide(name, wide);
    return commandLine.HasSwitch(wide, mark);
}
