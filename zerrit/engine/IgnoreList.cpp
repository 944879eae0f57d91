/*
 * Loads and saves ignore lists in the form that CompleteIgnoreFileName picks from the name.
 * Loading and saving both test each item with IsStorableIgnoreItem and silently skip those that
 * fail, so the rest keep their order.
 */
#include "zerrit/engine/IgnoreList.h"

#include <array>
#include <fstream>

namespace zerrit {
namespace {

constexpr size_t kRecordSize = 257;

void AppendIfStorable(std::vector<IgnoreItem>& items, std::string text, bool ticked)
{
    if (IsStorableIgnoreItem(text))
        items.push_back(IgnoreItem{std::move(text), ticked});
}

void LoadText(std::ifstream& in, std::vector<IgnoreItem>& items)
{
    std::string line;
    while (std::getline(in, line)) {
        // The stream is opened in binary mode, so getline leaves the CR of a CR LF end in the
        // line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        AppendIfStorable(items, std::move(line), true);
    }
}

void LoadBinary(std::ifstream& in, const std::string& path, std::vector<IgnoreItem>& items)
{
    std::array<char, kRecordSize> record;
    for (;;) {
        in.read(record.data(), record.size());
        // A count of 0 is a clean end between records. A file of 600 bytes gives two records (514
        // bytes), then 86 bytes, which throws.
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0)
            return;
        if (got < record.size())
            throw IgnoreFileError("Read beyond end of file " + path);
        // Without the unsigned step a length of 200 would turn negative where char is signed, and
        // then into a huge size. At most 255, it stays within the record.
        const auto length = static_cast<unsigned char>(record[0]);
        AppendIfStorable(items, std::string(record.data() + 1, length), record[256] != 0);
    }
}

} // namespace

bool IsStorableIgnoreItem(std::string_view text)
{
    return !text.empty() && text.size() <= kMaxIgnoreItemLength && text.front() != '[' &&
           text.find_first_of("=\r\n") == std::string_view::npos;
}

IgnoreFileName CompleteIgnoreFileName(std::string_view name)
{
    if (name.find(".txt") != std::string_view::npos)
        return {std::string(name), true};
    std::string path(name);
    if (path.find(".ign") == std::string::npos)
        path += ".ign";
    return {path, false};
}

void SaveIgnoreList(const IgnoreFileName& file, const std::vector<IgnoreItem>& items)
{
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    for (const IgnoreItem& item : items) {
        if (!IsStorableIgnoreItem(item.text))
            continue;
        if (file.text) {
            out << item.text << "\r\n";
            continue;
        }
        // Zeroed for each item, so the bytes after a short text are zero.
        std::array<char, kRecordSize> record{};
        record[0] = static_cast<char>(item.text.size());
        item.text.copy(record.data() + 1, item.text.size());
        record[256] = item.ticked ? 1 : 0;
        out.write(record.data(), record.size());
    }
    // Buffered bytes may fail only when flushed, so the flush comes before the test, which also
    // catches a failed open.
    out.flush();
    if (!out)
        throw IgnoreFileError("Unable to write " + file.path);
}

bool LoadIgnoreList(const IgnoreFileName& file, std::vector<IgnoreItem>& items)
{
    std::ifstream in(file.path, std::ios::binary);
    if (!in)
        return false;
    if (file.text)
        LoadText(in, items);
    else
        LoadBinary(in, file.path, items);
    return true;
}

} // namespace zerrit
