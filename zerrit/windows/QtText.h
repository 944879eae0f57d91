// Texts between the windows (QString) and the engine (1252 bytes) or the file system (UTF-8).
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace zerrit {

QString FromCp1252(std::string_view text);
std::string ToCp1252(const QString& text);

} // namespace zerrit
