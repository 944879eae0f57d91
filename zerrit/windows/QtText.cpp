/*
 * Converts 1252 bytes to QString directly, and QString to 1252 bytes by way of UTF-8.
 */
#include "zerrit/windows/QtText.h"

#include "zerrit/engine/Cp1252.h"

namespace zerrit {

QString FromCp1252(std::string_view text)
{
    // One byte yields one UTF-16 unit, so the loop fills every uninitialized character.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* characters = out.data();
    for (const char c : text)
        *characters++ = QChar(Utf16Of1252(static_cast<unsigned char>(c)));
    return out;
}

std::string ToCp1252(const QString& text) { return Cp1252FromUtf8(text.toStdString()); }

} // namespace zerrit
