// The program's INI file: IniFile read from the bytes, every option loaded from it with
// LoadSettings, saved back with SaveSettings and loaded again from the written file. A value that
// does not convert says why.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"
#include "fuzz/support/ScratchFolder.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/IniFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/Settings.h"

#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The sealed proxy password's key stays in the scratch folder.
    setenv("SUITE_DPAPI_KEY_FILE", (fuzz::ScratchFolder::Path() / "protect.key").c_str(), 1);
    return 0;
}

namespace {

// Items are stored as keys, found ignoring letter case, so a text given twice is saved once.
std::set<std::string> Texts(const zerrit::Options& options)
{
    std::set<std::string> texts;
    for (const zerrit::IgnoreItem& item : options.ignoreList)
        texts.insert(zerrit::UpperCase1252(item.text));
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::ScratchFolder::WriteFile("zerrit.INI", fuzz::AsText(data, size));
    zerrit::IniFile file(path);
    zerrit::Options options;
    try {
        options = zerrit::LoadSettings(file);
        zerrit::SaveSettings(file, options);
    } catch (const zerrit::ConversionError& refused) {
        fuzz::CheckReason(refused.what(), "a refused value");
        return 0;
    }
    const zerrit::Options again = zerrit::LoadSettings(zerrit::IniFile(path));
    fuzz::Check(Texts(again) == Texts(options), "saved ignore items load again");
    fuzz::Check(again.proxy.address == options.proxy.address && again.proxy.user == options.proxy.user,
                "saved proxy settings load again");
    return 0;
}
