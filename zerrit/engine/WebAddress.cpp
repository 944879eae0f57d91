/*
 * Recognises and rewrites typed addresses by searching an upper-cased copy and applying the offset
 * found to the original bytes, which relies on upper-casing keeping byte positions.
 */
#include "zerrit/engine/WebAddress.h"

#include "zerrit/engine/Cp1252.h"

namespace zerrit {
namespace {

constexpr std::string_view kScheme = "HTTP://";
constexpr std::string_view kWebHost = "WWW.";

} // namespace

bool IsWebAddress(std::string_view address)
{
    const std::string upper = UpperCase1252(address);
    return upper.find(kScheme) != std::string::npos || upper.find(kWebHost) != std::string::npos;
}

std::string NormaliseWebAddress(std::string_view address)
{
    std::string rest(address);
    if (const size_t scheme = UpperCase1252(rest).find(kScheme); scheme != std::string::npos)
        rest.erase(0, scheme + kScheme.size());
    if (const size_t host = UpperCase1252(rest).find(kWebHost); host != std::string::npos)
        rest.erase(0, host);
    // The prefix counts towards the limit: 7 of 255 bytes, leaving 248.
    return ("http://" + rest).substr(0, kMaxAddressLength);
}

} // namespace zerrit
