/*
 * Appends checkable items to a list and reads or sets each row's check state, treating rows
 * outside the list as unchecked and ignoring them when set.
 */
#include "widgets/CheckListBox.h"

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {}

void CheckListBox::addCheckItem(const QString& text, bool checked) {
    auto* entry = new QListWidgetItem(text, this);
    // Adding the flag keeps the item's default flags.
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckListBox::isChecked(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry != nullptr && entry->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int row, bool checked) {
    if (QListWidgetItem* entry = item(row))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
