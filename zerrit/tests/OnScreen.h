// What the stories of zerrit on an X display share: their limits and lookups in the widget dump.
#pragma once

#include "testsupport/ProgramOnScreen.h"

#include <chrono>
#include <string>

namespace zerrit::test {

inline constexpr testsupport::ProgramOnScreen::Limits kScreenLimits{std::chrono::seconds(120), std::chrono::seconds(45)};
inline constexpr const char* kMainTitle = "Zerrit";

// Whether a list of that class shows a row with the text.
inline bool HasRow(const testsupport::WidgetDump& dump, const std::string& className, const std::string& text)
{
    return !dump.All("row", className, [&text](const testsupport::DumpLine& row) { return row.text == text; }).empty();
}

// The only widget of the class that the window shows.
inline const testsupport::DumpLine* OnlyIn(const testsupport::WidgetDump& dump, const std::string& title,
                                           const std::string& className)
{
    const auto found = dump.WidgetsIn(title, className);
    return found.size() == 1 ? found.front() : nullptr;
}

} // namespace zerrit::test
