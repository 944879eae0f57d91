// The common dialogs over the widget toolkit's file dialog, or the responder of the tests.
#include "window/file_dialog.h"

#include "window/control_notify.h"
#include "window/window_application.h"
#include "window/window_table.h"

#include <QFileDialog>
#include <QStringList>

namespace platform::window {
namespace {

// Gets a file or folder name from the user, either through a replaceable callback or through a
// modal QFileDialog. RunFileDialog prefers the callback and shows the dialog only when none is
// set. The callback lives in one function-local static, which SetFileDialogResponder swaps and
// RunFileDialog reads at each call.
FileDialogResponder& Responder()
{
    static FileDialogResponder responder;
    return responder;
}

// "Texts (*.txt;*.log)" for each pair; a pattern list of "*.*" means every file.
QStringList NameFilters(const FileDialogRequest& request)
{
    QStringList filters;
    for (const auto& [description, patterns] : request.filters) {
        QString qtPatterns = QtText(patterns);
        // Semicolons become the spaces Qt expects between patterns, so "*.txt;*.log" turns into
        // "*.txt *.log"; "*.*" becomes "*" because Qt would otherwise match only names that
        // contain a dot.
        qtPatterns.replace(';', ' ').replace("*.*", "*");
        filters << QtText(description) + " (" + qtPatterns + ")";
    }
    return filters;
}

std::optional<std::string> ShowDialog(const FileDialogRequest& request)
{
    EnsureApplication();
    const WindowObject* owner = PeekWindowObject(request.owner);
    QFileDialog dialog(owner ? owner->widget.data() : nullptr, QtText(request.title), QtText(request.initialDirectory));
    if (request.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(NameFilters(request));
        if (!request.initialFile.empty())
            dialog.selectFile(QtText(request.initialFile));
    }
    // exec blocks until the dialog closes; cancelling, or accepting without a selection, gives
    // nullopt rather than an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return AnsiText(dialog.selectedFiles().front());
}

} // namespace

std::optional<std::string> RunFileDialog(const FileDialogRequest& request)
{
    return Responder() ? Responder()(request) : ShowDialog(request);
}

} // namespace platform::window

platform::FileDialogResponder platform::SetFileDialogResponder(FileDialogResponder responder)
{
    // The old callback is moved out before the slot is overwritten, so the caller can put it back
    // later.
    FileDialogResponder previous = std::move(window::Responder());
    window::Responder() = std::move(responder);
    return previous;
}
