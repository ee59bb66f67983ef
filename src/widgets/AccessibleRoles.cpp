// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AccessibleRoles.h"

#include <QAccessibleWidget>

#include <limits>

#include "widgets/NumericEdit.h"

namespace {

// Exposes a NumericEdit as a spin box and also as a value interface, so assistive tools can read
// and set its number.
class AccessibleNumericEdit : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit AccessibleNumericEdit(NumericEdit* edit)
        : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    // Qt asks for interfaces through this cast; without the value branch the spin box role would
    // carry no value.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value text is the edit's own text, not the number formatted again, so it matches what is
    // shown.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Edit()->text();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return Edit()->value(); }
    void setCurrentValue(const QVariant& value) override { Edit()->setValue(value.toDouble()); }
    // The edit takes any number.
    QVariant maximumValue() const override { return std::numeric_limits<double>::max(); }
    QVariant minimumValue() const override { return std::numeric_limits<double>::lowest(); }
    QVariant minimumStepSize() const override { return 1.0; }

  private:
    NumericEdit* Edit() const { return static_cast<NumericEdit*>(widget()); }
};

// True only for a top-level window whose class is QWidget itself; subclasses of QWidget get no
// window role here.
bool IsPlainWidgetWindow(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Menus and tooltips are windows of other types, with roles of their own.
    return widget && widget->windowType() == Qt::Window &&
           widget->metaObject()->superClass() == &QWidget::staticMetaObject;
}

QAccessibleInterface* RoleFactory(const QString& className, QObject* object) {
    // Qt queries factories with each class name up the object's hierarchy; only the query for the
    // object's own class is answered, and other names get null.
    if (className == QLatin1String(object->metaObject()->className())) {
        if (auto* edit = qobject_cast<NumericEdit*>(object)) return new AccessibleNumericEdit(edit);
        if (IsPlainWidgetWindow(object))
            return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    // The static's initializer runs once, thread-safely, so the factory is installed only on the
    // first call.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
}
