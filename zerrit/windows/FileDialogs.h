// File dialogs made from filter texts in the form "description|patterns|description|patterns", the
// patterns of one filter separated by ";".
#pragma once

#include <QFileDialog>
#include <QStringList>

#include <string_view>

namespace zerrit {

// The filters of such a text as the framework's dialogs name them: "Html files|*.htm;*.html|All files|*.*"
// gives "Html files (*.htm *.html)" and "All files (*)" ("*.*" takes every file, as the dialogs of the
// filter texts do).
QStringList NameFilters(std::string_view filter);

// A dialog that opens or saves one file, named or typed (a save asks nothing about a file that exists; an
// open takes a name that does not exist, for the caller to refuse), with the filters
// of `filter` and the one-based filterIndex selected. Owned by parent.
QFileDialog* MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, std::string_view filter, int filterIndex);

// Shows the dialog modally: the file chosen, empty when it was cancelled.
QString ChosenFile(QFileDialog& dialog);

} // namespace zerrit
