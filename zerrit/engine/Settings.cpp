/*
 * Copies the options to and from the sections of an INI file. Densities are percentages in memory
 * and whole hundredths in the file, so 2.5 is kept as 250, and a saved password is written in its
 * sealed form. Saving sets the values in the IniFile first and calls UpdateFile at the end, also
 * when a value fails to convert. Both directions must use the same section and key names, or a
 * saved value is not found again.
 */
#include "zerrit/engine/Settings.h"

#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/PasswordProtection.h"

#include <algorithm>
#include <cmath>

namespace zerrit {
namespace {

constexpr const char* kGeneral = "GENERAL";
// Saving and loading both use this spelling for TOP; changing it would lose the choice kept in
// existing files.
constexpr const char* kGeneralTop = "GENEREAL";
constexpr const char* kIgnore = "IGNORE";
constexpr const char* kProxy = "PROXY";

// A density in percent as hundredths, truncated, kept within what the file's integers hold. The nudge
// keeps a typed 0.29 (28.999... in binary) at 29 hundredths; 2.555 still gives 255.
long Hundredths(double percent)
{
    // The nudge takes the sign of the value because trunc goes toward zero: -0.29 gives -29, as
    // 0.29 gives 29.
    const double scaled = std::trunc(percent * 100.0 + (percent >= 0 ? 1e-9 : -1e-9));
    return static_cast<long>(std::clamp(scaled, -2147483648.0, 2147483647.0));
}

void WriteEverything(IniFile& file, const Options& options)
{
    file.WriteInteger(kGeneral, "SORT", options.sort);
    file.WriteInteger(kGeneral, "DISPLAY", options.display);
    file.WriteInteger(kGeneral, "LOW", Hundredths(options.minimumDensity));
    file.WriteInteger(kGeneral, "HIGH", Hundredths(options.maximumDensity));
    file.WriteInteger(kGeneral, "PPP", options.rows);
    file.WriteBool(kGeneral, "TITLE", options.excludeTitle);
    file.WriteBool(kGeneral, "DES", options.excludeMetaDescription);
    file.WriteBool(kGeneral, "KEY", options.excludeMetaKeywords);
    file.WriteBool(kGeneral, "ALT", options.excludeAltTag);
    file.WriteBool(kGeneralTop, "TOP", options.stayOnTop);

    // Cleared first, since items no longer in the list would otherwise stay behind as keys.
    file.EraseSection(kIgnore);
    for (const IgnoreItem& item : options.ignoreList)
        if (IsStorableIgnoreItem(item.text))
            file.WriteBool(kIgnore, item.text, item.ticked);

    const ProxySettings& proxy = options.proxy;
    file.WriteBool(kProxy, "USE", proxy.use);
    file.WriteString(kProxy, "IP", proxy.address);
    // An empty port is stored as 0 and loads back as "0". Text that is not a 32-bit integer throws
    // ConversionError here, before the remaining proxy keys are set.
    file.WriteInteger(kProxy, "PORT", proxy.port.empty() ? 0 : IntegerOrThrow(proxy.port));
    file.WriteBool(kProxy, "SAVE", proxy.savePassword);
    file.WriteString(kProxy, "USER", proxy.user);
    // When the password is not to be saved, one left by an earlier save is removed as well.
    if (proxy.savePassword)
        file.WriteString(kProxy, "PASS", ProtectPassword(proxy.password));
    else
        file.DeleteKey(kProxy, "PASS");
}

} // namespace

void SaveSettings(IniFile& file, const Options& options)
{
    // What was set before a failure still goes through UpdateFile, and the same exception then
    // reaches the caller.
    try {
        WriteEverything(file, options);
    } catch (...) {
        file.UpdateFile();
        throw;
    }
    file.UpdateFile();
}

Options LoadSettings(const IniFile& file)
{
    Options options;
    options.sort = static_cast<int>(file.ReadInteger(kGeneral, "SORT", 2));
    options.display = static_cast<int>(file.ReadInteger(kGeneral, "DISPLAY", 0));
    options.minimumDensity = file.ReadInteger(kGeneral, "LOW", 0) / 100.0;
    // The default of 100 hundredths is 1 percent.
    options.maximumDensity = file.ReadInteger(kGeneral, "HIGH", 100) / 100.0;
    options.rows = static_cast<int>(file.ReadInteger(kGeneral, "PPP", 30));
    options.excludeTitle = file.ReadBool(kGeneral, "TITLE", false);
    options.excludeMetaDescription = file.ReadBool(kGeneral, "DES", false);
    options.excludeMetaKeywords = file.ReadBool(kGeneral, "KEY", false);
    options.excludeAltTag = file.ReadBool(kGeneral, "ALT", false);
    options.stayOnTop = file.ReadBool(kGeneralTop, "TOP", false);

    // Zero means unticked and any other integer ticked; a value that is not an integer ends the
    // whole load with ConversionError.
    for (const auto& [text, value] : file.ReadSectionValues(kIgnore))
        if (IsStorableIgnoreItem(text))
            options.ignoreList.push_back(IgnoreItem{text, IntegerOrThrow(value) != 0});

    ProxySettings& proxy = options.proxy;
    proxy.use = file.ReadBool(kProxy, "USE", false);
    proxy.address = file.ReadString(kProxy, "IP", "");
    proxy.port = std::to_string(file.ReadInteger(kProxy, "PORT", 0));
    proxy.user = file.ReadString(kProxy, "USER", "");
    proxy.savePassword = file.ReadBool(kProxy, "SAVE", false);
    proxy.password = PasswordFromSetting(file.ReadString(kProxy, "PASS", ""));
    return options;
}

} // namespace zerrit
