// The ignore-list files, in the text or the binary form as the first byte picks: LoadIgnoreList on
// the rest. What loads must save and load again to the same items; a refused file says why.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"
#include "fuzz/support/ScratchFolder.h"

#include "zerrit/engine/IgnoreList.h"

namespace {

bool SameItems(const std::vector<zerrit::IgnoreItem>& a, const std::vector<zerrit::IgnoreItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].ticked != b[i].ticked)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const bool text = input.TakeByte() & 1;
    const zerrit::IgnoreFileName file{fuzz::ScratchFolder::WriteFile(text ? "list.txt" : "list.ign", input.TakeRest()), text};
    std::vector<zerrit::IgnoreItem> items;
    try {
        zerrit::LoadIgnoreList(file, items);
    } catch (const zerrit::IgnoreFileError& refused) {
        fuzz::CheckReason(refused.what(), "a refused ignore list");
    }
    const zerrit::IgnoreFileName copy{(fuzz::ScratchFolder::Path() / (text ? "copy.txt" : "copy.ign")).string(), text};
    zerrit::SaveIgnoreList(copy, items);
    std::vector<zerrit::IgnoreItem> again;
    fuzz::Check(zerrit::LoadIgnoreList(copy, again), "a saved list opens");
    fuzz::Check(SameItems(again, items), "a saved list loads to the same items");
    return 0;
}
