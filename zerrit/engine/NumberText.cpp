/*
 * Converts numbers to text and back with the charconv functions, which ignore the locale. The
 * parsers that return an optional share one template that insists on using up the whole text; the
 * throwing ones add a message for the user and, for integers, a 32-bit range. A value that cannot
 * be formatted becomes a zero text instead of raising an error.
 */
#include "zerrit/engine/NumberText.h"

#include "zerrit/engine/Cp1252.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zerrit {
namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

template <class T>
std::optional<T> ParseWhole(std::string_view text)
{
    text = TrimBlanks(text);
    // from_chars takes a leading minus but no plus, so "+5" needs its plus dropped to read as 5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end means trailing text: "12px" is refused instead of giving 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string FormatFixed2(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

std::string FormatDecimal(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> ParseDecimal(std::string_view text)
{
    const auto value = ParseWhole<double>(text);
    // from_chars also accepts "inf" and "nan", which are refused here.
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) { return ParseWhole<std::int64_t>(text); }

double DecimalOrThrow(std::string_view text)
{
    if (const auto value = ParseDecimal(text))
        return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating-point number");
}

std::int32_t IntegerOrThrow(std::string_view text)
{
    // Read as 64 bits first, so that 2147483648 parses and then fails the range test instead of
    // wrapping in the cast.
    const auto value = ParseInteger(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer");
    return static_cast<std::int32_t>(*value);
}

} // namespace zerrit
