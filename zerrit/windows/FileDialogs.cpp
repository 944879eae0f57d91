#include "zerrit/windows/FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>

#include <vector>

namespace zerrit {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

QStringList NameFilters(std::string_view filter)
{
    const std::vector<std::string_view> parts = Split(filter, '|');
    QStringList filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const std::string_view pattern : Split(parts[i + 1], ';'))
            patterns << (pattern == "*.*" ? QString("*") : QString::fromUtf8(pattern.data(), pattern.size()));
        filters << QString::fromUtf8(parts[i].data(), parts[i].size()) + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

QFileDialog* MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, std::string_view filter, int filterIndex)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFilters(filter);
    dialog->setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog->selectNameFilter(filters[filterIndex - 1]);
    return dialog;
}

QString ChosenFile(QFileDialog& dialog)
{
    const int result = dialog.exec();
    // The completion list of the file-name box is a popup window of its own. Enter in the box accepts the
    // dialog while the list is open, and the list stays open after the dialog has gone, holding the mouse:
    // the next click anywhere would only close it.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace zerrit
