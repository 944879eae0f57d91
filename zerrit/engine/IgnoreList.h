// The ignore list: words never counted, each with a ticked flag (only ticked items filter). Its items are
// kept as keys of the settings file and in ignore-list files of two forms:
//   text   (a name containing ".txt"): one item per line, CR LF; the flag is not stored, loaded items are ticked
//   binary (any other name, ".ign" appended unless the name contains it): one 257-byte record per item
//     offset 0    1 byte     text length n (0 to 255)
//     offset 1    255 bytes  the text (1252 bytes), n used, the rest zero
//     offset 256  1 byte     flag: 1 ticked, 0 not (read: nonzero is ticked)
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zerrit {

struct IgnoreItem {
    std::string text; // 1252 bytes
    bool ticked = true;
};

constexpr size_t kMaxIgnoreItemLength = 255;

// True when the text can be kept both as a settings-file key and in a binary record: 1 to 255 bytes, no
// "=", no line end, no leading "[". Other texts are refused when added or loaded.
bool IsStorableIgnoreItem(std::string_view text);

// A failed read or write of an ignore-list file; what() is the message for the user.
class IgnoreFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IgnoreFileName {
    std::string path;
    bool text; // the text form
};

// The file a dialog's name stands for: ".txt" (in this letter case) in it means the text form; otherwise
// ".ign" is appended unless the name contains ".ign".
IgnoreFileName CompleteIgnoreFileName(std::string_view name);

// Writes the items in list order; throws IgnoreFileError when the file cannot be written.
void SaveIgnoreList(const IgnoreFileName& file, const std::vector<IgnoreItem>& items);

// Appends the file's storable items to `items`. Returns false when the file cannot be opened (nothing is
// appended); throws IgnoreFileError for a binary file whose last record is short (the whole records before
// it are appended).
bool LoadIgnoreList(const IgnoreFileName& file, std::vector<IgnoreItem>& items);

} // namespace zerrit
