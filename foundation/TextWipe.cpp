// Wiping assignment of wide texts, and byte-order swapping.
#include "foundation/TextConversion.h"
#include "foundation/TextScratch.h"

#include "codec/Utf16.h"

#include <algorithm>

namespace {

// Zeroes every unit of destination, then sets its length in place (growing storage only when it
// must, and the old storage was zeroed).
void WipeAndResize(widestring& destination, size_t length)
{
    destination.Wipe();
    destination.resize(length);
}

} // namespace

void WipeAndAssign(widestring& destination, const std::u16string& source)
{
    if (&source == &destination)
        return;
    WipeAndResize(destination, source.size());
    std::copy(source.begin(), source.end(), destination.begin());
}

void WipeAndAppend(widestring& destination, const std::u16string& source)
{
    ScratchText<widestring> old;
    WipeAndAssign(old.text, destination);
    const std::u16string& tail = &source == &destination ? old.text : source;
    WipeAndResize(destination, old.text.size() + tail.size());
    std::copy(old.text.begin(), old.text.end(), destination.begin());
    std::copy(tail.begin(), tail.end(), destination.begin() + static_cast<std::ptrdiff_t>(old.text.size()));
}

void WipeAndAssignRange(widestring& destination, const std::u16string& source, size_t first, size_t last)
{
    if (&source == &destination) {
        // Move the range to the front, then zero what lies behind it before cutting it off.
        std::copy(destination.begin() + static_cast<std::ptrdiff_t>(first),
                  destination.begin() + static_cast<std::ptrdiff_t>(last), destination.begin());
        std::fill(destination.begin() + static_cast<std::ptrdiff_t>(last - first), destination.end(), u'\0');
        destination.resize(last - first);
        return;
    }
    WipeAndResize(destination, last - first);
    std::copy(source.begin() + static_cast<std::ptrdiff_t>(first), source.begin() + static_cast<std::ptrdiff_t>(last),
              destination.begin());
}

void SwapByteOrder(widestring& text)
{
    for (WCHAR& unit : text) {
        unsigned char bytes[2];
        codec::StoreUtf16(bytes, unit, codec::ByteOrder::Big);
        unit = codec::LoadUtf16(bytes, codec::ByteOrder::Little);
    }
}
