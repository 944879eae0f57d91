// The open list of a drop-down combo box: a window of its own over the combo's items that never takes
// the focus, so the keys still go to the combo (or its edit) while it shows. It highlights the row the
// combo asks for or the mouse is over, and tells the combo which row a click chose and when something
// else closed it: a press anywhere but on the list or the combo's own face, the combo's window losing
// activation or moving.
#pragma once

#include <QListView>

#include <functional>

class QComboBox;

namespace platform::window {

class ComboList final : public QListView {
public:
    struct Reports {
        std::function<void(int row)> chosen;
        std::function<void()> dismissed;
    };

    ComboList(QComboBox& combo, Reports reports);
    ~ComboList() override;
    ComboList(const ComboList&) = delete;
    ComboList& operator=(const ComboList&) = delete;

    // Shows under the combo, or over it where the screen ends below; at most `rows` rows high.
    void Open(int rows);
    void Close();
    // The highlighted row, -1 for none.
    int Highlight() const;
    void SetHighlight(int row);
    // The rows that show at once.
    int RowsShown() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int RowAt(const QPoint& point) const;
    bool IsOwnWidget(const QObject* object) const;

    QComboBox& combo_;
    Reports reports_;
    int rowsShown_ = 1;
};

} // namespace platform::window
