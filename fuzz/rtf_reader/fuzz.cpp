// The rich edit's RTF reader, ReadRtf, on the bytes as EM_STREAMIN hands them over. A document it
// takes gives runs of text only, never an empty run.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "platform/src/window/control_richedit_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto runs = platform::window::ReadRtf(fuzz::AsText(data, size));
    if (!runs)
        return 0;
    for (const platform::window::RichTextRun& run : *runs)
        fuzz::Check(!run.text.empty(), "no empty run");
    return 0;
}
