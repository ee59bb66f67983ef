// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

RadioGroup::RadioGroup(QWidget* parent) : RadioGroup(QString(), parent) {}

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), layout_(new QVBoxLayout(this)) {
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idToggled, this, &RadioGroup::OnButtonToggled);
}

void RadioGroup::setItems(const QStringList& captions) {
    for (QAbstractButton* old : group_.buttons()) {
        group_.removeButton(old);
        delete old;
    }
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], this);
        group_.addButton(radio, i);
        layout_->addWidget(radio);
    }
    const int kept = std::min(itemIndex_, Count() - 1);
    const bool changed = kept != itemIndex_;
    itemIndex_ = kept;
    CheckButtonOfIndex();
    if (changed) emit itemIndexChanged(itemIndex_);
}

QStringList RadioGroup::items() const {
    QStringList captions;
    for (QAbstractButton* b : group_.buttons()) captions << b->text();
    return captions;
}

int RadioGroup::Count() const {
    return static_cast<int>(group_.buttons().size());
}

QRadioButton* RadioGroup::Button(int index) const {
    return qobject_cast<QRadioButton*>(group_.button(index));
}

void RadioGroup::setItemIndex(int index) {
    const int clamped = std::max(-1, std::min(index, Count() - 1));
    if (clamped == itemIndex_) return;
    itemIndex_ = clamped;
    CheckButtonOfIndex();
    emit itemIndexChanged(itemIndex_);
}

void RadioGroup::CheckButtonOfIndex() {
    const QSignalBlocker blocker(group_);
    MarkTabStop();
    if (itemIndex_ >= 0) {
        group_.button(itemIndex_)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    group_.setExclusive(false);
    for (QAbstractButton* b : group_.buttons()) b->setChecked(false);
    group_.setExclusive(true);
}

void RadioGroup::OnButtonToggled(int id, bool checked) {
    if (!checked || id == itemIndex_) return;
    itemIndex_ = id;
    MarkTabStop();
    emit itemIndexChanged(itemIndex_);
}

void RadioGroup::MarkTabStop() {
    const int stop = std::max(itemIndex_, 0);
    for (int i = 0; i < Count(); ++i)
        Button(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}
