// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <map>

#include "WindowFixture.h"
#include "app/ErrorNotifications.h"
#include "app/Language.h"
#include "carousel/Failure.h"
#include "platform/Desktop.h"
#include "platform/linux/GSettingsTransaction.h"
#include "settings/TextFile.h"
#include "shortcut/Installer.h"
#include "support/LocaleScope.h"
#include "support/RunEvents.h"
#include "wallpaper/JpegRows.h"
#include "wallpaper/PngRows.h"
#include "widgets/HintText.h"
#include "widgets/Mnemonic.h"

namespace {

// The catalogue as the repository keeps it: German source, English translation.
std::map<QString, QString> Catalogue() {
    QFile file(QStringLiteral(MK_SOURCE_DIR "/translations/motivkarussell_en.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::map<QString, QString> entries;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) entries[source] = xml.readElementText();
    }
    return entries;
}

// A catalogue text with its "%1" places open for any filling; a text ending in a blank
// is followed by a name ("Letztes Wallpaper: " and the file).
QRegularExpression Pattern(const QString& text) {
    QStringList pieces = text.split(QRegularExpression(QStringLiteral("%\\d")));
    for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
    QString pattern = pieces.join(QStringLiteral(".*"));
    if (text.endsWith(u' ')) pattern += QStringLiteral(".*");
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

bool MatchesAny(const QString& text, const QStringList& catalogueTexts) {
    for (const QString& entry : catalogueTexts) {
        if (Pattern(entry).match(text).hasMatch()) return true;
    }
    return false;
}

QStringList Words(const QString& text) {
    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();) words << it.next().captured();
    return words;
}

// The words only German texts use: those of the sources that no translation holds. The
// program's name is a name in every language.
QSet<QString> GermanOnlyWords(const std::map<QString, QString>& catalogue) {
    QSet<QString> german, english;
    for (const auto& [source, translation] : catalogue) {
        for (const QString& w : Words(source)) german << w.toLower();
        for (const QString& w : Words(translation)) english << w.toLower();
    }
    german.subtract(english);
    german.remove(QStringLiteral("motivkarussell"));
    return german;
}

QString Caption(QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return {};
}

// How much wider a control would have to be to show its text whole: for a push button its
// text and picture against the style's contents area (its size hint adds a minimum width),
// else its size hint against its width. 0 for texts that wrap or scroll.
int MissingWidth(QWidget* w) {
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QString text = button->text();
        text.remove(u'&');
        const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        QStyleOptionButton option;
        option.initFrom(button);
        const int room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        return button->fontMetrics().horizontalAdvance(text) + picture - room;
    }
    auto* label = qobject_cast<QLabel*>(w);
    if (qobject_cast<QAbstractButton*>(w) || (label && !label->wordWrap()))
        return w->sizeHint().width() - w->width();
    return 0;
}

// Whether the control's own picture, drawn on its background alone, has ink in its last
// column of pixels: a label, check box or option whose text is cut off at its right edge.
bool InkAtTheRightEdge(QWidget* control) {
    const QImage shot = control->grab().toImage();
    const int x = shot.width() - 1;
    for (int y = 1; y < shot.height(); ++y) {
        if (shot.pixel(x, y) != shot.pixel(x, 0)) return true;
    }
    return false;
}

struct Shown {
    QString where;
    QString text;
};

class Languages : public WindowFixture, public ::testing::WithParamInterface<InterfaceLanguage> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        InstallTranslations(GetParam());
    }
    void TearDown() override {
        WindowFixture::TearDown();
        InstallTranslations(InterfaceLanguage::German);
    }

    bool English() const { return GetParam() == InterfaceLanguage::English; }

    // Every text the window, the tray menu, the balloons and the boxes show.
    std::vector<Shown> EveryText() {
        std::vector<Shown> shown;
        const auto add = [&shown](const QObject* from, const QString& text) {
            if (!text.isEmpty()) shown.push_back({from->objectName(), text});
        };
        add(&Window(), Window().windowTitle());
        for (QWidget* w : Window().findChildren<QWidget*>()) {
            if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                if (!qobject_cast<QToolButton*>(w)) add(w, button->text());
            }
            if (auto* label = qobject_cast<QLabel*>(w)) add(w, label->text());
            if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, group->title());
            add(w, w->property("hint").toString());
            add(w, w->accessibleName());
            add(w, w->accessibleDescription());
        }
        for (const QAction* action : Program().PopupMenu()->actions()) add(action, action->text());
        add(Program().Tray(), Program().Tray()->toolTip());
        for (const Balloon& balloon : balloons_) shown.push_back({"balloon", balloon.text});
        for (const MessageBoxCall& box : messages_) shown.push_back({"box", box.text});
        shown.insert(shown.end(), notices_.begin(), notices_.end());
        return shown;
    }

    // Brings up the balloons, the boxes and the error texts a user meets.
    void MeetTheMessages() {
        // Minutes in the settings file that are no number: a report without a box.
        WriteSettings({{"Minuten", "zehn"}});
        ProgramServices services = Services();
        services.Core.ReportProblem = [this](const QString& text) {
            notices_.push_back({"report", text});
        };
        Start(services);
        Window();
        Core().Test_Changewallpaper();       // no pictures: a balloon
        Click("Button1");                    // the autostart confirmation
        Program().letztesbild1Click();       // the last picture's balloon
        Program().Guarded([] { throw 1; });  // an unknown error
        // What the decoders report of a damaged or missing picture.
        const QString damaged = Picture("damaged.png");
        Program().Guarded([&damaged] { PngRows rows(damaged); });
        Program().Guarded([&damaged] { JpegRows rows(damaged); });
        Program().Guarded([this] { JpegRows rows(pictures_ + "missing.jpg"); });
        // A settings file that cannot be read or written: a folder stands in its place.
        Program().Guarded([this] {
            ReadFileLines(pictures_, false, LineSink{[] {}, [](QString&&) {}});
        });
        Program().Guarded([this] { ReplaceFileLines(pictures_, QStringList(), {}); });
        // No desktop to show the picture on, or an unknown one chosen.
        Program().Guarded([] { platform::ChooseDesktopName({}); });
        Program().Guarded([] { platform::ChooseDesktopName({"amiga", "", "", ""}); });
        // What the desktops' back ends report: a bitmap the bare X11 desktop cannot read, a
        // GSettings schema that is not installed (which writes nothing).
        Program().Guarded([this] {
            platform::CreateDesktop("x11")->ShowWallpaper(
                QFile::encodeName(pictures_ + "missing.bmp").toStdString());
        });
        Program().Guarded([] {
            platform::detail::WriteGSettings("org.example.NoSuchSchema", {{"a", "b"}});
        });
        // Errors held back while a box is open.
        ErrorNotifications notifications(
            [this](const QString& text) {
                notices_.push_back({"notice", text});
            },
            1);
        for (int i = 0; i < 3; ++i) notifications.Report(*FailureOf([] { throw 1; }));
        testsupport::RunEventsUntil([this] { return notices_.size() == 3; }, 5000);
        // The pause in the tray's tooltip; the trash's question, and its failure on a picture
        // gone meanwhile.
        Core().SetPaused(true);
        Core().Test_Changewallpaper();
        QFile::remove(Core().Lastname());
        Find<QAction>("BildInDenPapierkorb1")->trigger();
    }

    std::vector<Shown> notices_;
};

TEST_P(Languages, EveryTextIsInTheLanguageAndFromTheCatalogue) {
    const std::map<QString, QString> catalogue = Catalogue();
    ASSERT_GT(catalogue.size(), 50u);
    QStringList sources, translations;
    // Descriptions are the hints' plain bodies; names are captions without access keys.
    for (const auto& [source, translation] : catalogue) {
        sources << source << PlainHint(source) << WithoutMnemonic(source);
        translations << translation << PlainHint(translation) << WithoutMnemonic(translation);
    }
    const QSet<QString> germanWords = GermanOnlyWords(catalogue);
    MeetTheMessages();
    const std::vector<Shown> shown = EveryText();
    ASSERT_GT(shown.size(), 60u);
    // Each box met above came: the autostart note, the unknown error, three decoder
    // errors, two file errors, two errors of the desktop's choice, two of its back ends,
    // the trash's question and its failure.
    EXPECT_EQ(messages_.size(), 13u);
    // Names that are not words of either language: file names, colours, the filter.
    const QRegularExpression noWords(QStringLiteral("^[^\\p{L}]*$|^\\*\\.|^Motivkarussell$"));
    for (const auto& [where, text] : shown) {
        SCOPED_TRACE(where.toStdString() + ": " + text.toStdString());
        if (noWords.match(text).hasMatch()) continue;
        if (!English()) {
            EXPECT_TRUE(MatchesAny(text, sources));
            continue;
        }
        EXPECT_TRUE(MatchesAny(text, translations));
        for (const QString& word : Words(text)) EXPECT_FALSE(germanWords.contains(word.toLower()));
    }
}

TEST_P(Languages, NothingIsCutOffAtTheWindowsSize) {
    Start();
    Thintergrundbildeinstellungen& window = Window();
    window.show();
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        SCOPED_TRACE(w->objectName().toStdString() + " " + w->metaObject()->className());
        const QRect placed(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(placed));
        EXPECT_LE(MissingWidth(w), 0) << Caption(w).toStdString();
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const int titleWidth = group->fontMetrics().horizontalAdvance(group->title());
            EXPECT_LE(titleWidth + 16, group->width());
        }
    }
    // Frames and controls side by side do not overlap.
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
            if (a >= b || !a->isVisibleTo(&window) || !b->isVisibleTo(&window)) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << a->objectName().toStdString() << " / " << b->objectName().toStdString();
        }
    }
    for (QWidget* w : window.findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(w);
        const bool frameless =
            qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || label;
        if (!frameless || !w->isVisibleTo(&window) || (label && label->wordWrap())) continue;
        EXPECT_FALSE(InkAtTheRightEdge(w)) << Caption(w).toStdString();
    }
    const QPixmap screenshot = window.grab();
    const QString folder = QStringLiteral(MK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Named by language and scale: scaled runs (QT_SCALE_FACTOR) leave their own.
    const QString name = QStringLiteral("/window-%1%2.png")
                             .arg(English() ? "en" : "de")
                             .arg(window.devicePixelRatio() > 1
                                      ? QStringLiteral("@%1x").arg(window.devicePixelRatio())
                                      : QString());
    EXPECT_TRUE(screenshot.save(folder + name));
}

// Qt appends the application's name to a window title that does not end with it: the
// settings window's title ends with the name, and names it once, in either language.
TEST_P(Languages, TheWindowTitleNamesTheProgramOnce) {
    Start();
    const QString title = Window().windowTitle();
    EXPECT_TRUE(title.endsWith(QStringLiteral("Motivkarussell"))) << title.toStdString();
    EXPECT_EQ(title.count(QStringLiteral("Motivkarussell")), 1) << title.toStdString();
}

TEST_P(Languages, TheElapsedTimeIsADuration) {
    const LocaleScope locale(QLocale(English() ? "en_US" : "de_DE"));
    Picture("a.jpg");
    Start();
    // Nothing has elapsed before the first change, whatever the time of day.
    EXPECT_EQ(Core().ElapsedText(), "");
    Core().Test_Changewallpaper();
    Advance(3 * 3600 * 1000 + 4 * 60 * 1000 + 5 * 1000);
    const QString text = Core().ElapsedText();
    const QString expected = English() ? "Time since the last change: 03:04:05, last file: "
                                       : "Zeit seit letztem Wechsel: 03:04:05, letzte Datei: ";
    EXPECT_EQ(text, expected + pictures_ + "a.jpg");
}

// The captions of one window or menu by the access key they mark ("Alt+B").
std::map<QString, QStringList> CaptionsByAccessKey(const QStringList& captions) {
    std::map<QString, QStringList> byKey;
    for (const QString& caption : captions) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty()) byKey[key.toString()] << caption;
    }
    return byKey;
}

// The window's captions. Each button, check box, option group and field label marks an
// access key: Alt and the letter reach every control; the arrow keys the items of a group.
QStringList WindowCaptions(QWidget& window) {
    QStringList captions;
    const auto keyed = [&captions](const QString& caption) {
        EXPECT_FALSE(QKeySequence::mnemonic(caption).isEmpty()) << caption.toStdString();
        captions << caption;
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (auto* group = qobject_cast<QGroupBox*>(w)) keyed(group->title());
        if (label && label->buddy()) keyed(label->text());
        if (qobject_cast<QRadioButton*>(w)) captions << static_cast<QRadioButton*>(w)->text();
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button && !qobject_cast<QRadioButton*>(w) && !button->text().isEmpty() &&
            !qobject_cast<QToolButton*>(w))
            keyed(button->text());
    }
    return captions;
}

TEST_P(Languages, AccessKeysDoNotClashWithinTheWindowOrTheMenu) {
    Start();
    QStringList menu;
    for (const QAction* action : Program().PopupMenu()->actions()) menu << action->text();
    const struct {
        const char* where;
        QStringList captions;
        QStringList sharedKeys;
    } surfaces[] = {
        {"window", WindowCaptions(Window()), {}},
        // The German menu's captions are given with their letters, two of them twice ("&Info"
        // and "&Info über das letzte Bild", "&Hilfe" and "&Hintergrundfarbe setzen"): the
        // letter moves between such items and Enter chooses.
        {"menu", menu, English() ? QStringList() : QStringList({"Alt+H", "Alt+I"})},
    };
    for (const auto& surface : surfaces) {
        SCOPED_TRACE(surface.where);
        ASSERT_GT(surface.captions.size(), 8);
        QStringList shared;
        for (const auto& [key, captions] : CaptionsByAccessKey(surface.captions)) {
            if (captions.size() > 1) shared << key;
        }
        EXPECT_EQ(shared, surface.sharedKeys);
    }
}

// A modal dialog as the user meets it: its title and the texts of its buttons.
struct DialogSeen {
    QString title;
    QStringList buttons;
};

// Opens a real modal dialog, reads it and closes it again.
DialogSeen ReadModalDialog(const std::function<void()>& open) {
    DialogSeen seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        seen.title = dialog->windowTitle();
        for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && !b->text().isEmpty()) seen.buttons << b->text();
        }
        CloseModalWidgets();
    });
    watch.start(20);
    open();
    return seen;
}

TEST_P(Languages, QtsOwnDialogsAndBoxesSpeakTheLanguage) {
    Start();
    realColourDialog_ = true;
    const DialogSeen colour = ReadModalDialog([this] { Click("hintergrundbut"); });
    const DialogSeen folder =
        ReadModalDialog([this] { Dialogs::ChooseFolder(&Window(), pictures_); });
    const DialogSeen question =
        ReadModalDialog([this] { Dialogs::Message(&Window(), MessageKind::Confirmation, "?"); });
    if (English()) {
        EXPECT_EQ(colour.title, "Choose the background colour");
        EXPECT_TRUE(colour.buttons.contains("Cancel")) << colour.buttons.join(", ").toStdString();
        EXPECT_EQ(folder.title, "Choose the folder with the pictures");
        EXPECT_TRUE(folder.buttons.contains("Cancel")) << folder.buttons.join(", ").toStdString();
        EXPECT_EQ(question.buttons, QStringList({"&Yes", "&No"}));
    } else {
        EXPECT_EQ(colour.title, "Hintergrundfarbe wählen");
        EXPECT_TRUE(colour.buttons.contains("Abbrechen"))
            << colour.buttons.join(", ").toStdString();
        EXPECT_EQ(folder.title, "Verzeichnis mit den Bildern wählen");
        EXPECT_TRUE(folder.buttons.contains("Abbrechen"))
            << folder.buttons.join(", ").toStdString();
        EXPECT_EQ(question.buttons, QStringList({"&Ja", "&Nein"}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Languages,
                         ::testing::Values(InterfaceLanguage::German, InterfaceLanguage::English),
                         [](const auto& info) {
                             return info.param == InterfaceLanguage::German ? "German" : "English";
                         });

}  // namespace
