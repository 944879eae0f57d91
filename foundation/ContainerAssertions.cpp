// The foundation's assertion handler installed as the containers' hook (DuDarLib/DuDarAssert.h)
// when the program starts. The library's link option keeps this file in every program linking it.
#include "DuDarLib/DuDarAssert.h"
#include "foundation/AssertionFailed.h"

namespace {

[[noreturn]] void ContainerAssertionFailed(const char* condition, const char* sourceFile, unsigned int line)
{
    const AssertionSource::Name name = AssertionSource::Make(sourceFile, AssertionSource::kHeaderFile);
    AssertionFailed(condition, name.text, line);
}

} // namespace

extern "C" const bool foundation_container_assertions = (SetDuDarAssertHandler(ContainerAssertionFailed), true);
