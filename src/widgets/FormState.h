#pragma once

#include <QList>
#include <QString>

class QObject;
class IniDocument;
class QWidget;

// Stores and restores the values of a window's controls in the settings file,
// one or two keys per control, named by the control's objectName().
//
// The components of a window, in order, are its named descendants in creation
// order: a depth-first walk over QObject::children(), which Qt keeps in the order
// the children got their parent. A window therefore fixes the order of its keys
// by creating its controls in that order, each with its final parent (the window,
// or a group box or panel in it; a widget created without one takes its place only
// when it gets a parent, for example when it is added to a layout), then its menus
// with the window as parent and their actions (QMenu::addAction parents them to the
// menu).
// The walk does not look inside a control of the table below, inside a QDialog (a
// window of its own), or at objects without a name or with Qt's internal names
// ("qt_..." and "_q_...").
//
// Control classes, the first matching row wins:
//   NumericEdit                 Name: its value as a float
//   QPlainTextEdit, QTextEdit   nothing saved; a stored Name replaces the text on load
//   QLineEdit                   Name: its text
//   FolderPathEdit              Name: its path
//   QComboBox                   Name: its text; Name + "I": its current index (-1 none)
//   QCheckBox                   Name: checked
//   RadioGroup                  Name: its item index
//   CheckListBox                Name: its item count; Name + i: item i checked
//   QListWidget                 Name: its current row (-1 none)
//   QAction                     Name: checked (a menu item)
//   QDateTimeEdit               Name: its date-time as days since 30 December 1899
//   QSlider                     Name: its value
// Every named QAction counts as a menu item; one that is not checkable stores 0.
//
// The components whose state is stored, in walk order.
QList<QObject*> FormComponents(const QWidget* window);

// The form-state section of a window name: the name up to its first "_", so that
// "Dialog_2" shares the section "Dialog".
QString FormStateSection(const QString& name);

// Writes the marker "SektionVorhanden" into the section, "Check"/"WroteSuccesful"
// = 1, and every component's keys, then replaces the file. An existing file that
// cannot be read throws; any error after reading it is swallowed and the file keeps
// its previous content.
void SaveFormState(const QWidget* window, const QString& settingsFile, const QString& name);
// The same keys written into doc only, for a caller that writes more into the same file at
// once; errors go to the caller.
void StoreFormState(const QWidget* window, IniDocument& doc, const QString& name);
// The settings file of AppPaths and the window's objectName(); nothing without a window.
void SaveFormState(const QWidget* window);

// Guards the file first: when "Check"/"WroteSuccesful" is not 0 the file is copied to
// its ".bak" backup, otherwise the backup (if any) is copied over it. Then, when the
// section carries the marker, applies every stored value through the controls' own
// setters, with the current value as the default. Errors go to the caller.
void LoadFormState(QWidget* window, const QString& settingsFile, const QString& name);
void LoadFormState(QWidget* window);

// The backup file of a settings file: the extension replaced by ".bak".
QString BackupFilePath(const QString& settingsFile);
