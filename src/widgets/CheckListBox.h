#pragma once

#include <QListWidget>

// A list whose items carry a check box. It is a class of its own for the form
// state: its item count and each item's checked state are stored, not a row.
class CheckListBox : public QListWidget {
    Q_OBJECT

  public:
    explicit CheckListBox(QWidget* parent = nullptr);

    // Appends an item with a check box.
    void addCheckItem(const QString& text, bool checked = false);
    // Rows outside the list read as unchecked and ignore setChecked.
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
};
