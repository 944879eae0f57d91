// zerrit: the keyword-density checker.
#include "zerrit/engine/ProgramFiles.h"
#include "zerrit/windows/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(zerrit::kProgramTitle);
    const std::string programFile = QCoreApplication::applicationFilePath().toStdString();
    zerrit::TForm1 mainWindow(zerrit::SettingsFilePath(programFile));
    mainWindow.LoadSettings();
    mainWindow.show();
    return QApplication::exec();
}
