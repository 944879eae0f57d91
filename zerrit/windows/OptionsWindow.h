// TForm2, the options window: density range and rows, sort and display choices, exclusions, stay on top,
// the ignore list with its files, and the proxy. Its controls hold the options between loads and saves;
// the three number fields reach the analysis parameters only through OK.
#pragma once

#include "zerrit/engine/Settings.h"
#include "zerrit/windows/WindowLook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace zerrit {

// The analysis parameters: set by OK in the options window and by LoadSettings.
struct AnalysisParameters {
    double minimumDensity = 0;
    double maximumDensity = 1;
    int rows = 30;
    int sortChoice = 2; // 0 phrase, 1 density, 2 prominence; a run stores the list column here
};

class TForm2 : public QDialog {
public:
    TForm2(AnalysisParameters& parameters, MessageSink messages);

    // The options as the controls and the parameters hold them.
    Options CollectOptions() const;
    // Every control but the number fields from the options.
    void ApplyOptions(const Options& options);

    std::vector<IgnoreItem> IgnoreList() const;
    void SetIgnoreList(const std::vector<IgnoreItem>& items);
    // The number fields from the parameters; "Sort" from the given choice (above 2: the last one).
    void ShowParameters(int sortChoice);

    void Image2Click();  // OK
    void Image3Click();  // X
    void Image4Click();  // add Edit4's text
    void Image5Click();  // delete the selected items
    void Image6Click();  // save the list (asks for a file)
    void Image7Click();  // load a list (asks for a file)
    void Image8Click();  // clear the list
    void proxyuse();

    // The parts of Image6Click and Image7Click around their dialogs; names in UTF-8. Loading appends.
    void SaveIgnoreListTo(const std::string& name);
    void ClearUnlessAdding();
    void LoadIgnoreListFrom(const std::string& name);

    QLabel* Image1;
    QPushButton* Image2;
    QPushButton* Image3;
    QTabWidget* PageControl1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QButtonGroup* RadioGroup1;
    QButtonGroup* RadioGroup2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox9;
    QLineEdit* Edit4;
    QPushButton* Image4;
    QPushButton* Image5;
    QPushButton* Image6;
    QPushButton* Image7;
    QPushButton* Image8;
    QCheckBox* CheckBox10;
    QListWidget* CheckListBox1;
    QCheckBox* CheckBox1;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QCheckBox* CheckBox2;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;

protected:
    void paintEvent(QPaintEvent* event) override;
    // OK, X, Escape and the window's close: refused while the port field holds a text that is no whole
    // number, which saving the settings could not write; every field then keeps what was typed.
    void done(int result) override;

private:
    void optcreate();
    void paintopt();
    QWidget* MakeGeneralTab();
    QWidget* MakeIgnoreTab();
    QWidget* MakeProxyTab();
    void AddIgnoreItem(const IgnoreItem& item);
    // Whether the port field is empty or a whole number; if not, says so and shows the field.
    bool PortConverts();

    AnalysisParameters& m_parameters;
    MessageSink m_messages;
    std::vector<QWidget*> m_proxyControls;
};

} // namespace zerrit
