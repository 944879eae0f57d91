// The options of zerrit as its settings file holds them, and SaveSettings/LoadSettings over that file.
//
//   section   key      value                                        default
//   GENERAL   SORT     index of "Sort" (0 phrase, 1 density, 2 prominence)  2
//   GENERAL   DISPLAY  index of "Display" (0 all, 1 words, 2 phrases)      0
//   GENERAL   LOW      minimum density x 100, truncated               0
//   GENERAL   HIGH     maximum density x 100, truncated               100
//   GENERAL   PPP      rows to show                                   30
//   GENERAL   TITLE, DES, KEY, ALT   exclusions (1/0)                 0
//   GENEREAL  TOP      stay on top (the section is spelt so)          0
//   IGNORE    item text = ticked flag                                 (empty)
//   PROXY     USE, IP, PORT, SAVE, USER, PASS (PASS only with SAVE)   0, "", 0, 0, "", ""
#pragma once

#include "zerrit/engine/IgnoreList.h"
#include "zerrit/engine/IniFile.h"

#include <string>
#include <vector>

namespace zerrit {

struct ProxySettings {
    bool use = false;
    std::string address;
    std::string port;        // as typed; converted when saved
    bool savePassword = false;
    std::string user;
    std::string password;    // plain
};

struct Options {
    int sort = 2;
    int display = 0;
    double minimumDensity = 0;   // percent
    double maximumDensity = 1;   // percent
    int rows = 30;
    bool excludeTitle = false;
    bool excludeMetaDescription = false;
    bool excludeMetaKeywords = false;
    bool excludeAltTag = false;
    bool stayOnTop = false;
    std::vector<IgnoreItem> ignoreList;
    ProxySettings proxy;
};

// Writes every key in table order and updates the file. A port that is not a whole number throws
// ConversionError after the keys before it are written to the file. The password is written, sealed, only
// when "Save password" is on; otherwise any stored password is erased.
void SaveSettings(IniFile& file, const Options& options);

// Reads every key with its default. An ignore value that is not a whole number throws ConversionError;
// ignore keys that could not be stored (see IsStorableIgnoreItem) are skipped.
Options LoadSettings(const IniFile& file);

} // namespace zerrit
