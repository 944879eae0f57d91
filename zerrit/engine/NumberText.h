// Numbers as the windows and the settings file show them: decimal, with "." whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zerrit {

// A text that should have held a number; what() is the message shown to the user.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "%.2f" of the value, with "." as the decimal separator.
std::string FormatFixed2(double value);

// The shortest decimal text that reads back as the value ("1", "2.55"), with ".".
std::string FormatDecimal(double value);

// The value of a decimal text, blanks around it allowed; nullopt when it is not a number.
std::optional<double> ParseDecimal(std::string_view text);
std::optional<std::int64_t> ParseInteger(std::string_view text);

// As above, throwing ConversionError for a text that does not convert.
double DecimalOrThrow(std::string_view text);
std::int32_t IntegerOrThrow(std::string_view text);

} // namespace zerrit
