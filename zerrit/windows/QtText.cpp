#include "zerrit/windows/QtText.h"

#include "zerrit/engine/Cp1252.h"

namespace zerrit {

QString FromCp1252(std::string_view text) { return QString::fromStdString(Utf8From1252(text)); }

std::string ToCp1252(const QString& text) { return Cp1252FromUtf8(text.toStdString()); }

} // namespace zerrit
