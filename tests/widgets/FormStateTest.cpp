#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

#include "FormFixture.h"
#include "settings/AppPaths.h"
#include "settings/IniDocument.h"
#include "widgets/CheckListBox.h"
#include "widgets/ColourButton.h"
#include "widgets/FolderPathEdit.h"
#include "widgets/FormGeometry.h"
#include "widgets/FormState.h"
#include "widgets/NumericEdit.h"
#include "widgets/RadioGroup.h"

namespace {

// Which file a path names: a file replaced through a new one gets a new inode.
ino_t Inode(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

template <class T>
T* Make(QWidget* parent, const QString& name) {
    auto* object = new T(parent);
    object->setObjectName(name);
    return object;
}

// A window with one control of each stored class, in a fixed creation order, and
// components that have no key: a button, a label, the colour button, a spin box
// (whose inner edit is Qt's), an unnamed edit and a dialog with an edit of its own.
struct TestWindow {
    explicit TestWindow(const QString& name = "Testfenster") {
        window.setObjectName(name);
        radio = Make<RadioGroup>(&window, "Optionen");
        radio->setItems({"eins", "zwei", "drei"});
        check = Make<QCheckBox>(&window, "usedateiliste");
        Make<QPushButton>(&window, "okbut");
        folder = Make<FolderPathEdit>(&window, "verzeichnis");
        line = Make<QLineEdit>(&window, "filter");
        line->setText("*.jpg;*.jpeg;*.png");
        numeric = Make<NumericEdit>(&window, "Minuten");
        Make<QLabel>(&window, "Label1");
        Make<ColourButton>(&window, "Hintergrundbut");
        Make<QSpinBox>(&window, "Zahl");
        new QLineEdit(&window);
        auto* panel = Make<QGroupBox>(&window, "Panel");
        inner = Make<QCheckBox>(panel, "Innen");
        plain = Make<QPlainTextEdit>(&window, "Notiz");
        rich = Make<QTextEdit>(&window, "Beschreibung");
        combo = Make<QComboBox>(&window, "Auswahl");
        combo->addItems({"rot", "grün", "blau"});
        list = Make<QListWidget>(&window, "Liste");
        list->addItems({"a", "b", "c"});
        checkList = Make<CheckListBox>(&window, "Haken");
        for (const char* text : {"x", "y", "z"}) checkList->addCheckItem(text);
        dateTime = Make<QDateTimeEdit>(&window, "Zeitpunkt");
        dateTime->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        slider = Make<QSlider>(&window, "Regler");
        auto* dialog = Make<QDialog>(&window, "Nebendialog");
        Make<QLineEdit>(dialog, "Dialogfeld");
        auto* menu = Make<QMenu>(&window, "PopupMenu2");
        shown = menu->addAction("&Menü zeigen");
        shown->setObjectName("Menzeigen2");
        quiet = menu->addAction("Leise");
        quiet->setObjectName("Leise1");
        quiet->setCheckable(true);
    }

    // Distinct values for every stored control.
    void SetFirstValues() {
        radio->setItemIndex(2);
        check->setChecked(true);
        folder->setPath("/bilder/urlaub/");
        line->setText("  *.png;*.gif = bunt  ");
        numeric->setValue(2.5);
        inner->setChecked(true);
        combo->setCurrentIndex(1);
        list->setCurrentRow(2);
        checkList->setChecked(0, true);
        checkList->setChecked(2, true);
        dateTime->setDateTime(QDateTime(QDate(2024, 5, 6), QTime(13, 45, 30)));
        slider->setValue(42);
        quiet->setChecked(true);
    }

    void SetOtherValues() {
        radio->setItemIndex(0);
        check->setChecked(false);
        folder->setPath("/anderswo/");
        line->setText("*.bmp");
        numeric->setValue(7);
        inner->setChecked(false);
        combo->setCurrentIndex(0);
        list->setCurrentRow(0);
        checkList->setChecked(0, false);
        checkList->setChecked(1, true);
        checkList->setChecked(2, false);
        dateTime->setDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        slider->setValue(7);
        quiet->setChecked(false);
    }

    void ExpectFirstValues() const {
        EXPECT_EQ(radio->itemIndex(), 2);
        EXPECT_TRUE(check->isChecked());
        EXPECT_EQ(folder->path(), "/bilder/urlaub/");
        EXPECT_EQ(line->text(), "*.png;*.gif = bunt") << "blanks trimmed on read";
        EXPECT_DOUBLE_EQ(numeric->value(), 2.5);
        EXPECT_TRUE(inner->isChecked());
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(list->currentRow(), 2);
        EXPECT_TRUE(checkList->isChecked(0));
        EXPECT_FALSE(checkList->isChecked(1));
        EXPECT_TRUE(checkList->isChecked(2));
        EXPECT_EQ(dateTime->dateTime(), QDateTime(QDate(2024, 5, 6), QTime(13, 45, 30)));
        EXPECT_EQ(slider->value(), 42);
        EXPECT_TRUE(quiet->isChecked());
    }

    QWidget window;
    RadioGroup* radio;
    QCheckBox* check;
    FolderPathEdit* folder;
    QLineEdit* line;
    NumericEdit* numeric;
    QCheckBox* inner;
    QPlainTextEdit* plain;
    QTextEdit* rich;
    QComboBox* combo;
    QListWidget* list;
    CheckListBox* checkList;
    QDateTimeEdit* dateTime;
    QSlider* slider;
    QAction* shown;
    QAction* quiet;
};

QStringList Names(const QList<QObject*>& objects) {
    QStringList names;
    for (const QObject* o : objects) names << o->objectName();
    return names;
}

class FormStateTest : public SettingsFileTest {};

}  // namespace

TEST(FormStateNames, SectionIsTheNameUpToTheFirstUnderscore) {
    EXPECT_EQ(FormStateSection("hintergrundbildeinstellungen"), "hintergrundbildeinstellungen");
    EXPECT_EQ(FormStateSection("Dialog_2"), "Dialog");
    EXPECT_EQ(FormStateSection("Dialog_2_3"), "Dialog");
    EXPECT_EQ(FormStateSection("_x"), "");
}

TEST(FormStateNames, BackupReplacesTheExtension) {
    EXPECT_EQ(BackupFilePath("/a/motivkarussell.ini"), "/a/motivkarussell.bak");
    EXPECT_EQ(BackupFilePath("/a.b/c.d.ini"), "/a.b/c.d.bak");
    EXPECT_EQ(BackupFilePath("/a.b/settings"), "/a.b/settings.bak");
}

TEST(FormComponentsTest, StoredControlsInCreationOrder) {
    TestWindow w;
    EXPECT_EQ(Names(FormComponents(&w.window)),
              (QStringList{"Optionen", "usedateiliste", "verzeichnis", "filter", "Minuten", "Innen",
                           "Notiz", "Beschreibung", "Auswahl", "Liste", "Haken", "Zeitpunkt",
                           "Regler", "Menzeigen2", "Leise1"}));
}

TEST_F(FormStateTest, SaveWritesMarkerCheckAndKeysInComponentOrder) {
    TestWindow w;
    w.SetFirstValues();
    SaveFormState(&w.window, SettingsFile(), "Testfenster");

    const IniDocument doc(SettingsFile());
    EXPECT_EQ(doc.ReadSections(), (QStringList{"Testfenster", "Check"}));
    EXPECT_EQ(doc.ReadSection("Testfenster"),
              (QStringList{"SektionVorhanden", "Optionen", "usedateiliste", "verzeichnis", "filter",
                           "Minuten", "Innen", "Auswahl", "AuswahlI", "Liste", "Haken", "Haken0",
                           "Haken1", "Haken2", "Zeitpunkt", "Regler", "Menzeigen2", "Leise1"}))
        << "multi-line edits store nothing";
    EXPECT_EQ(doc.ReadString("Testfenster", "SektionVorhanden", ""), "1");
    EXPECT_EQ(doc.ReadString("Check", "WroteSuccesful", ""), "1");
    EXPECT_TRUE(Bytes(SettingsFile()).contains("\r\nfilter=  *.png;*.gif = bunt  \r\n"))
        << "the text is stored unchanged";
    EXPECT_EQ(doc.ReadString("Testfenster", "Auswahl", ""), "grün");
    EXPECT_EQ(doc.ReadString("Testfenster", "AuswahlI", ""), "1");
    EXPECT_EQ(doc.ReadString("Testfenster", "Haken", ""), "3");
    EXPECT_EQ(doc.ReadString("Testfenster", "Menzeigen2", ""), "0");
}

TEST_F(FormStateTest, SaveChangeLoadRestoresEveryControl) {
    TestWindow w;
    w.SetFirstValues();
    SaveFormState(&w.window, SettingsFile(), "Testfenster");
    w.SetOtherValues();

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    w.ExpectFirstValues();
}

TEST_F(FormStateTest, LoadRunsTheControlsOwnHandlers) {
    TestWindow w;
    w.radio->setItemIndex(3);
    SaveFormState(&w.window, SettingsFile(), "Testfenster");
    w.radio->setItemIndex(0);
    QList<int> seen;
    QObject::connect(w.radio, &RadioGroup::itemIndexChanged, [&](int i) { seen << i; });

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(seen, QList<int>{2});
}

TEST_F(FormStateTest, StoredValuesGoThroughTheControlsLimits) {
    WriteBytes(SettingsFile(),
               "[Testfenster]\r\nSektionVorhanden=1\r\nOptionen=9\r\nRegler=500\r\n"
               "Minuten=kaputt\r\nLeise1=x\r\nNotiz=vom Benutzer\r\nBeschreibung=auch\r\n\r\n"
               "[Check]\r\nWroteSuccesful=1\r\n\r\n");
    TestWindow w;
    w.numeric->setValue(4);
    w.quiet->setChecked(true);

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(w.radio->itemIndex(), 2) << "beyond the items: the last";
    EXPECT_EQ(w.slider->value(), w.slider->maximum());
    EXPECT_DOUBLE_EQ(w.numeric->value(), 4) << "unreadable: the current value stays";
    EXPECT_TRUE(w.quiet->isChecked()) << "unreadable: the current value stays";
    EXPECT_EQ(w.plain->toPlainText(), "vom Benutzer") << "a stored key replaces the text";
    EXPECT_EQ(w.rich->toPlainText(), "auch");
    EXPECT_EQ(w.line->text(), "*.jpg;*.jpeg;*.png") << "a missing key leaves the control";
}

TEST_F(FormStateTest, CheckListBoxReadsNoMoreItemsThanStoredOrPresent) {
    struct Case {
        int storedCount;
        QList<bool> expected;
    };
    // Every stored item says "checked"; five items start unchecked.
    const Case cases[] = {{3, {true, true, true, false, false}},
                          {8, {true, true, true, true, true}},
                          {0, {false, false, false, false, false}}};
    for (const Case& c : cases) {
        QByteArray text =
            "[Fenster]\r\nSektionVorhanden=1\r\nHaken=" + QByteArray::number(c.storedCount) +
            "\r\n";
        for (int i = 0; i < 8; ++i) text += "Haken" + QByteArray::number(i) + "=1\r\n";
        text += "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n";
        WriteBytes(SettingsFile(), text);
        QWidget window;
        auto* list = Make<CheckListBox>(&window, "Haken");
        for (int i = 0; i < 5; ++i) list->addCheckItem(QString::number(i));

        LoadFormState(&window, SettingsFile(), "Fenster");

        QList<bool> checked;
        for (int i = 0; i < 5; ++i) checked << list->isChecked(i);
        EXPECT_EQ(checked, c.expected) << "stored count " << c.storedCount;
    }
}

TEST_F(FormStateTest, ComboBoxTakesTheIndexThenTheText) {
    struct Case {
        bool editable;
        QByteArray stored;
        int index;
        QString text;
    };
    const Case cases[] = {
        {false, "Auswahl=blau\r\nAuswahlI=0\r\n", 2, "blau"},  // the text selects its item
        {false, "AuswahlI=1\r\n", 1, "grün"},
        {true, "Auswahl=frei\r\nAuswahlI=2\r\n", 2, "frei"},
        {false, "Auswahl=fehlt\r\nAuswahlI=-1\r\n", -1, ""},
    };
    for (const Case& c : cases) {
        WriteBytes(SettingsFile(), "[Fenster]\r\nSektionVorhanden=1\r\n" + c.stored +
                                       "\r\n[Check]\r\nWroteSuccesful=1\r\n\r\n");
        QWidget window;
        auto* combo = Make<QComboBox>(&window, "Auswahl");
        combo->setEditable(c.editable);
        combo->addItems({"rot", "grün", "blau"});

        LoadFormState(&window, SettingsFile(), "Fenster");

        EXPECT_EQ(combo->currentIndex(), c.index) << c.stored.constData();
        EXPECT_EQ(combo->currentText(), c.text) << c.stored.constData();
    }
}

TEST_F(FormStateTest, WithoutTheMarkerNoControlIsTouched) {
    WriteBytes(SettingsFile(),
               "[Testfenster]\r\nOptionen=1\r\nfilter=*.gif\r\n\r\n"
               "[Check]\r\nWroteSuccesful=1\r\n\r\n");
    TestWindow w;

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(w.radio->itemIndex(), -1);
    EXPECT_EQ(w.line->text(), "*.jpg;*.jpeg;*.png");
}

TEST_F(FormStateTest, FirstStartCreatesNothingAndTouchesNothing) {
    TestWindow w;

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_FALSE(QFile::exists(BackupFile()));
    EXPECT_EQ(w.line->text(), "*.jpg;*.jpeg;*.png");
}

TEST_F(FormStateTest, IntactFileRefreshesTheBackupByteForByte) {
    TestWindow w;
    w.SetFirstValues();
    SaveFormState(&w.window, SettingsFile(), "Testfenster");
    WriteBytes(BackupFile(), "alt");
    const QByteArray before = Bytes(SettingsFile());

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(Bytes(BackupFile()), before);
    EXPECT_EQ(Bytes(SettingsFile()), before) << "loading writes nothing";

    // A backup that is up to date is not written again (each write is synced).
    const ino_t backupInode = Inode(BackupFile());
    LoadFormState(&w.window, SettingsFile(), "Testfenster");
    EXPECT_EQ(Inode(BackupFile()), backupInode);
    EXPECT_EQ(Bytes(BackupFile()), before);
}

TEST_F(FormStateTest, DamagedFileIsReplacedByTheBackupWithColourIndexAndGeometry) {
    {
        TestWindow w;
        w.SetFirstValues();
        w.window.setGeometry(100, 120, 300, 200);
        IniDocument doc(SettingsFile());
        doc.WriteInteger("Hintergrund", "Farbe", 0x00563412);
        doc.WriteInteger("LastNum", "Index", 17);
        doc.UpdateFile();
        SaveFormState(&w.window, SettingsFile(), "Testfenster");
        SaveFormGeometry(&w.window, SettingsFile(), "Testfenster");
        LoadFormState(&w.window, SettingsFile(), "Testfenster");  // next start: backup made
    }
    const QByteArray backup = Bytes(BackupFile());
    ASSERT_FALSE(backup.isEmpty());
    {
        TestWindow w;
        w.SetOtherValues();
        w.window.setGeometry(5, 6, 400, 300);
        IniDocument doc(SettingsFile());
        doc.WriteInteger("Hintergrund", "Farbe", 0xFFFFFF);
        doc.WriteInteger("LastNum", "Index", 3);
        doc.UpdateFile();
        SaveFormState(&w.window, SettingsFile(), "Testfenster");
        SaveFormGeometry(&w.window, SettingsFile(), "Testfenster");
    }
    // The damage: the line that proves a complete save is gone.
    WriteBytes(SettingsFile(), Bytes(SettingsFile()).replace("WroteSuccesful=1\r\n", ""));

    TestWindow w;
    LoadFormState(&w.window, SettingsFile(), "Testfenster");
    LoadFormGeometry(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(Bytes(SettingsFile()), backup);
    w.ExpectFirstValues();
    EXPECT_EQ(w.window.geometry(), QRect(100, 120, 300, 200));
    const IniDocument restored(SettingsFile());
    EXPECT_EQ(restored.ReadInteger("Hintergrund", "Farbe", 0), 0x00563412);
    EXPECT_EQ(restored.ReadInteger("LastNum", "Index", 0), 17);
}

TEST_F(FormStateTest, DamagedFileWithoutBackupIsReadAsItIs) {
    WriteBytes(SettingsFile(), "[Testfenster]\r\nSektionVorhanden=1\r\nfilter=*.gif\r\n\r\n");
    TestWindow w;

    LoadFormState(&w.window, SettingsFile(), "Testfenster");

    EXPECT_EQ(w.line->text(), "*.gif");
    EXPECT_FALSE(QFile::exists(BackupFile()));
}

TEST_F(FormStateTest, NumberedWindowSharesTheSectionOfItsFirstInstance) {
    TestWindow first("Dialog");
    first.SetFirstValues();
    SaveFormState(&first.window, SettingsFile(), first.window.objectName());

    TestWindow second("Dialog_2");
    LoadFormState(&second.window, SettingsFile(), second.window.objectName());
    second.ExpectFirstValues();

    second.line->setText("*.tif");
    SaveFormState(&second.window, SettingsFile(), second.window.objectName());
    EXPECT_EQ(IniDocument(SettingsFile()).ReadSections(), (QStringList{"Dialog", "Check"}));
}

TEST_F(FormStateTest, OneArgumentFormsUseTheProgramsSettingsFile) {
    AppPathSet paths;
    paths.SettingsFolder = Path("") + "/";
    paths.SettingsFile = SettingsFile();
    SetAppPathsForTesting(paths);
    TestWindow w("Fenster_3");
    w.SetFirstValues();

    SaveFormState(&w.window);
    w.SetOtherValues();
    LoadFormState(&w.window);

    w.ExpectFirstValues();
    EXPECT_TRUE(IniDocument(SettingsFile()).SectionExists("Fenster"));
}

TEST_F(FormStateTest, SaveFailuresAfterReadingAreSilent) {
    TestWindow w;
    const QString blocked = Path("eine-datei") + "/motivkarussell.ini";
    WriteBytes(Path("eine-datei"), "kein Ordner");

    EXPECT_NO_THROW(SaveFormState(&w.window, blocked, "Testfenster"));
    EXPECT_EQ(Bytes(Path("eine-datei")), "kein Ordner");
}

TEST_F(FormStateTest, UnreadableFileGoesToTheCaller) {
    TestWindow w;
    ASSERT_TRUE(QDir().mkpath(SettingsFile()));  // a folder where the file should be

    EXPECT_THROW(SaveFormState(&w.window, SettingsFile(), "Testfenster"), std::runtime_error);
    EXPECT_THROW(LoadFormState(&w.window, SettingsFile(), "Testfenster"), std::runtime_error);
}
