// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;
class QVBoxLayout;

// A framed group of radio buttons, one per item, with an item index:
// -1 means no item is selected. Tab enters the group at the selected item (at the first
// while none is), the arrow keys move between the items. setItemIndex clamps: an index beyond the
// items selects the last item, one below -1 becomes -1.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(QStringList items READ items WRITE setItems)

  public:
    explicit RadioGroup(QWidget* parent = nullptr);
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

    // Replaces the items by captions; the item index is kept, clamped to the new items.
    void setItems(const QStringList& captions);
    QStringList items() const;
    int Count() const;

    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int index);

    // The button of one item, for tests and layout tweaks; nullptr outside the items.
    QRadioButton* Button(int index) const;

  signals:
    // Emitted whenever the index changes, by the user's click or by setItemIndex
    // (the window's click handler therefore also runs while a saved state is loaded).
    void itemIndexChanged(int index);

  private:
    void CheckButtonOfIndex();
    void MarkTabStop();
    void OnButtonToggled(int id, bool checked);

    QVBoxLayout* layout_;
    QButtonGroup group_;
    int itemIndex_ = -1;
};
