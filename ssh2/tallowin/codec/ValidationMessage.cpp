/*
 * Joins the prefix and the reasons without a separator, so the prefix has to bring its own.
 */
#include "ssh2/tallowin/codec/ValidationMessage.h"

#include "foundation/TextConversion.h"

std::u16string CompositeMessage(const char16_t* prefix, ErrorInfo& errors)
{
    DuDarString formatted = errors.Format("\n");
    widestring reasons;
    CodePageToWide(cpstring(formatted.c_str(), formatted.size(), CP_ACP), reasons);
    return prefix + reasons;
}
