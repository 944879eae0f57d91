// zerrit: the keyword-density checker.
#include "zerrit/engine/ProgramFiles.h"
#include "zerrit/windows/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt widgets need an application object, so it is built before the window and, as a local,
    // destroyed after it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(zerrit::kProgramTitle);
    zerrit::TForm1 mainWindow(zerrit::SettingsFilePath());
    mainWindow.LoadSettings();
    mainWindow.show();
    return QApplication::exec();
}
