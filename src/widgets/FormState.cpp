/*
 * Saves and restores the values of a window's named controls in an INI settings document, one
 * section per window name. A table of control classes, searched in order, gives each class its
 * save and load routines. A depth-first walk over the window's children gathers the named controls
 * of those classes, skipping dialogs and not descending into a control. Saving writes a section
 * marker and a completion flag along with the controls' keys. Loading checks that flag to refresh
 * the backup or restore the file from it, then applies stored values only when the section marker
 * is present.
 */
#include "widgets/FormState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QTextEdit>

#include "scan/FileAccess.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "widgets/CheckListBox.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

namespace {

// The marker tells a load that the section was stored at least once; without it the controls keep
// their values.
const QString kMarkerKey = QStringLiteral("SektionVorhanden");
const QString kCheckSection = QStringLiteral("Check");
// Written as 1 on each store; on load a value of 0 or an absent key marks the file as incomplete.
const QString kCheckKey = QStringLiteral("WroteSuccesful");

// One row of the control-class table: how a control of the class is written to and
// read from its section. Save gets the control as const; Load applies through setters.
struct ControlClass {
    bool (*matches)(const QObject*);
    void (*save)(const QObject*, IniDocument&, const QString& section);
    void (*load)(QObject*, const IniDocument&, const QString& section);
};

// qobject_cast also accepts subclasses, so a row matches every class derived from T, which is why
// table order matters.
template <class T>
bool Is(const QObject* object) {
    return qobject_cast<const T*>(object) != nullptr;
}

// Unchecked casts, used only after the row's Is<T> test has accepted the object.
template <class T>
const T* As(const QObject* object) {
    return static_cast<const T*>(object);
}

template <class T>
T* As(QObject* object) {
    return static_cast<T*>(object);
}

// Multi-line text edits are load-only; their text is never written.
void SaveNothing(const QObject*, IniDocument&, const QString&) {}

template <class T>
void LoadMultiLineText(QObject* object, const IniDocument& doc, const QString& section) {
    auto* edit = As<T>(object);
    // The text is replaced only when the key exists, so an absent key leaves the edit's text,
    // while a stored empty value clears it.
    if (doc.ValueExists(section, edit->objectName()))
        edit->setPlainText(doc.ReadString(section, edit->objectName(), QString()));
}

// Order matters where classes derive from each other: CheckListBox derives from QListWidget and
// must come before it, or a check list would store only its current row.
const ControlClass kControlClasses[] = {
    {Is<NumericEdit>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteFloat(section, o->objectName(), As<NumericEdit>(o)->value());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* edit = As<NumericEdit>(o);
         // The current value is passed as the default, as in every row below.
         edit->setValue(doc.ReadFloat(section, o->objectName(), edit->value()));
     }},
    {Is<QPlainTextEdit>, SaveNothing, LoadMultiLineText<QPlainTextEdit>},
    {Is<QTextEdit>, SaveNothing, LoadMultiLineText<QTextEdit>},
    {Is<QLineEdit>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteString(section, o->objectName(), As<QLineEdit>(o)->text());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* edit = As<QLineEdit>(o);
         edit->setText(doc.ReadString(section, o->objectName(), edit->text()));
     }},
    {Is<FolderPathEdit>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteString(section, o->objectName(), As<FolderPathEdit>(o)->path());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* edit = As<FolderPathEdit>(o);
         edit->setPath(doc.ReadString(section, o->objectName(), edit->path()));
     }},
    {Is<QComboBox>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         const auto* combo = As<QComboBox>(o);
         doc.WriteString(section, o->objectName(), combo->currentText());
         // The index goes under the name plus "I", e.g. "StyleI" for a combo named "Style"; -1 is
         // stored when nothing is selected.
         doc.WriteInteger(section, o->objectName() + "I", combo->currentIndex());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* combo = As<QComboBox>(o);
         // The index is applied first and the text after it, so an editable combo ends with the
         // stored text; a non-editable one selects an item matching the text, or keeps the index
         // if none matches.
         combo->setCurrentIndex(
             doc.ReadInteger(section, o->objectName() + "I", combo->currentIndex()));
         combo->setCurrentText(doc.ReadString(section, o->objectName(), combo->currentText()));
     }},
    {Is<QCheckBox>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteBool(section, o->objectName(), As<QCheckBox>(o)->isChecked());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* box = As<QCheckBox>(o);
         box->setChecked(doc.ReadBool(section, o->objectName(), box->isChecked()));
     }},
    {Is<RadioGroup>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteInteger(section, o->objectName(), As<RadioGroup>(o)->itemIndex());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* group = As<RadioGroup>(o);
         group->setItemIndex(doc.ReadInteger(section, o->objectName(), group->itemIndex()));
     }},
    {Is<CheckListBox>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         const auto* list = As<CheckListBox>(o);
         // The count tells a load how many item keys exist; items are keyed by name plus row
         // number, e.g. "Name0", "Name1".
         doc.WriteInteger(section, o->objectName(), list->count());
         for (int i = 0; i < list->count(); ++i)
             doc.WriteBool(section, o->objectName() + QString::number(i), list->isChecked(i));
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* list = As<CheckListBox>(o);
         const int stored = doc.ReadInteger(section, o->objectName(), list->count());
         // Only rows both stored and present now are read: a list saved with 5 items and loaded
         // with 3 restores rows 0 to 2, and a stored count of 0 restores none.
         for (int i = 0; i < std::min(stored, list->count()); ++i) {
             const QString key = o->objectName() + QString::number(i);
             list->setChecked(i, doc.ReadBool(section, key, list->isChecked(i)));
         }
     }},
    {Is<QListWidget>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteInteger(section, o->objectName(), As<QListWidget>(o)->currentRow());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* list = As<QListWidget>(o);
         list->setCurrentRow(doc.ReadInteger(section, o->objectName(), list->currentRow()));
     }},
    {Is<QAction>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteBool(section, o->objectName(), As<QAction>(o)->isChecked());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* action = As<QAction>(o);
         action->setChecked(doc.ReadBool(section, o->objectName(), action->isChecked()));
     }},
    {Is<QDateTimeEdit>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteDateTime(section, o->objectName(), As<QDateTimeEdit>(o)->dateTime());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* edit = As<QDateTimeEdit>(o);
         edit->setDateTime(doc.ReadDateTime(section, o->objectName(), edit->dateTime()));
     }},
    {Is<QSlider>,
     [](const QObject* o, IniDocument& doc, const QString& section) {
         doc.WriteInteger(section, o->objectName(), As<QSlider>(o)->value());
     },
     [](QObject* o, const IniDocument& doc, const QString& section) {
         auto* slider = As<QSlider>(o);
         slider->setValue(doc.ReadInteger(section, o->objectName(), slider->value()));
     }},
};

// Linear search over the table; null means the object is not a stored control, and the walk then
// looks inside it.
const ControlClass* ClassOf(const QObject* object) {
    for (const ControlClass& row : kControlClasses)
        if (row.matches(object)) return &row;
    return nullptr;
}

bool IsComponentName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
           !name.startsWith(QLatin1String("_q_"));
}

void CollectComponents(const QObject* parent, QList<QObject*>& out) {
    for (QObject* child : parent->children()) {
        if (Is<QDialog>(child)) continue;
        if (ClassOf(child) != nullptr) {
            // A matching control without a usable name is dropped but still not descended into, so
            // its inner parts never become components either.
            if (IsComponentName(child->objectName())) out << child;
            continue;  // a control's inner parts are not components
        }
        // Objects that match no row, such as group boxes and menus, are walked through, so their
        // controls keep their creation order.
        CollectComponents(child, out);
    }
}

// The size is compared first, so a file of different length is not read in full.
bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    QFile file;
    QString error;
    return OpenForReading(file, path, error) && file.size() == bytes.size() &&
           file.readAll() == bytes;
}

// Failures are not reported: the backup is a convenience, and a failed restore
// leaves the file as it was. A target that holds the bytes already is left alone, so
// that an ordinary start does not rewrite and sync the backup.
void CopyFileReplacing(const QString& from, const QString& to) {
    QFile source;
    QString error;
    if (!OpenForReading(source, from, error)) return;
    const QByteArray bytes = source.readAll();
    // A read error skips the copy, so a partly read source never replaces the target.
    if (source.error() != QFileDevice::NoError || HoldsBytes(to, bytes)) return;
    SaveFile target(to);
    // commit is reached only when every byte was written; a failed open or short write skips it.
    if (target.open() && target.write(bytes.constData(), bytes.size()) == bytes.size()) {
        target.commit();
    }
}

bool WasWrittenCompletely(const IniDocument& doc) {
    // An absent flag reads as 0, so a file that was never stored counts as incomplete.
    return doc.ReadInteger(kCheckSection, kCheckKey, 0) != 0;
}

}  // namespace

// A null window gives an empty list.
QList<QObject*> FormComponents(const QWidget* window) {
    QList<QObject*> components;
    if (window != nullptr) CollectComponents(window, components);
    return components;
}

QString FormStateSection(const QString& name) {
    // E.g. "Dialog_2_b" is cut at the first underscore and gives "Dialog"; a name without an
    // underscore is its own section, and an empty name gives an empty section.
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    return cut < 0 ? name : name.left(cut);
}

QString BackupFilePath(const QString& settingsFile) {
    // A dot counts only when it lies after the last slash: "/a.d/settings" gives
    // "/a.d/settings.bak" and "/x/s.ini" gives "/x/s.bak"; a backslash is not treated as a
    // separator.
    const qsizetype slash = settingsFile.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = settingsFile.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? settingsFile.left(dot) : settingsFile;
    return stem + QStringLiteral(".bak");
}

void StoreFormState(const QWidget* window, IniDocument& doc, const QString& name) {
    const QString section = FormStateSection(name);
    // Both flags go into the document with the values and reach the file only when the caller
    // writes the document.
    doc.WriteBool(section, kMarkerKey, true);
    doc.WriteInteger(kCheckSection, kCheckKey, 1);
    for (const QObject* component : FormComponents(window))
        ClassOf(component)->save(component, doc, section);
}

void SaveFormState(const QWidget* window, const QString& settingsFile, const QString& name) {
    IniDocument doc(settingsFile);
    // Only StoreFormState and UpdateFile sit inside the try; an exception from the IniDocument
    // constructor passes out to the caller.
    try {
        StoreFormState(window, doc, name);
        doc.UpdateFile();
    } catch (...) {
        // By design a failed form-state save is silent; the file keeps its content.
    }
}

void SaveFormState(const QWidget* window) {
    if (window == nullptr) return;
    // The window's objectName serves as the name that FormStateSection cuts into the section.
    SaveFormState(window, AppPaths().SettingsFile, window->objectName());
}

void LoadFormState(QWidget* window, const QString& settingsFile, const QString& name) {
    const QString section = FormStateSection(name);
    IniDocument doc(settingsFile);
    // The flag decides the copy's direction: a complete file refreshes the backup, an incomplete
    // one is overwritten by the backup.
    if (WasWrittenCompletely(doc)) {
        CopyFileReplacing(settingsFile, BackupFilePath(settingsFile));
    } else {
        CopyFileReplacing(BackupFilePath(settingsFile), settingsFile);
        // The document is read again so the restored content is applied; when no backup could be
        // copied, the file is simply read unchanged.
        doc = IniDocument(settingsFile);
    }
    // Without the marker no control is touched, e.g. for a window whose section was never stored.
    if (!doc.ReadBool(section, kMarkerKey, false)) return;

    // A control's handlers run while values are applied and might delete a component.
    QList<QPointer<QObject>> components;
    // The list is gathered before any setter runs, so controls created during the load are not
    // loaded.
    for (QObject* component : FormComponents(window)) components << component;
    // A QPointer turns null when its object is destroyed, so a component deleted by an earlier
    // setter is skipped instead of used.
    for (const QPointer<QObject>& component : components)
        if (component) ClassOf(component)->load(component, doc, section);
}

void LoadFormState(QWidget* window) {
    if (window == nullptr) return;
    LoadFormState(window, AppPaths().SettingsFile, window->objectName());
}
