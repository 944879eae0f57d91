// TForm1, the main window: the address box, the buttons, the result list and the totals line. It owns the
// options and about windows, runs the analysis and keeps the settings file.
#pragma once

#include "zerrit/engine/AnalysisRun.h"
#include "zerrit/engine/ResultRows.h"
#include "zerrit/engine/Settings.h"
#include "zerrit/windows/AboutWindow.h"
#include "zerrit/windows/OptionsWindow.h"
#include "zerrit/windows/WindowLook.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace zerrit {

class TForm1 : public QWidget {
public:
    // settingsFile: the INI file.
    explicit TForm1(std::string settingsFile);
    ~TForm1() override;

    void SaveSettings();
    void LoadSettings();

    // Empties the list and analyses the address box's text (cut to 255 characters).
    void Image5Click();
    // One run over an address (UTF-8, at most 255 bytes).
    void Analyse(const std::string& address);
    void columnclick(int column);
    // Orders the list by the sort column: <0 when a goes first.
    int statcompare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;
    void SortList();

    void Image1Click(); // close
    void Image3Click(); // minimise
    void Image4Click(); // load: choose a file
    void Image6Click(); // options
    void Image7Click(); // about
    void Image8Click(); // help
    void fade();
    // A key pressed in the address box (a Qt key code): Enter analyses.
    void urlkeydown(int key);
    // Mouse button pressed, mouse moved, button released on the window or the logo (window coordinates).
    void startmove(QPoint at);
    void formmove(QPoint at);
    void stopmove();

    // The parts of Image6Click around the modal window.
    void PrepareOptionsWindow();
    void OptionsWindowClosed();

    void SetMessageSink(MessageSink messages);

    int SortColumn() const { return m_sortColumn; }
    TForm2& Options() { return *m_form2; }
    TForm3& About() { return *m_form3; }

    QLabel* Image2;
    QPushButton* Image1;
    QPushButton* Image3;
    QPushButton* Image8;
    QPushButton* Image4;
    QPushButton* Image5;
    QPushButton* Image6;
    QPushButton* Image7;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QTreeWidget* ListView1;
    QTimer* Timer1;
    QFileDialog* OpenDialog1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void formcreate();
    void formpaint();
    void formclose();
    void StartFade(QWidget& window, bool& fading);
    void ApplyStayOnTopToAll(bool onTop);
    void ShowError(const std::exception& error);
    void FillList(const AnalysisOutcome& outcome);
    void FitTagsColumn();
    // The totals line, in a font small enough to show it on one line.
    void ShowTotals(const QString& line);

    std::string m_settingsFile;
    MessageSink m_messages;
    AnalysisParameters m_parameters;
    zerrit::Options m_loaded;             // the options of the last LoadSettings
    std::vector<IgnoreItem> m_ignoreStore;
    int m_sortColumn = 0;
    bool m_optionsFading = false;
    bool m_aboutFading = false;
    DragState m_move;
    QString m_lastOpenName;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
};

} // namespace zerrit
