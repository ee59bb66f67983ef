// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>

#include "support/QtPrinting.h"
#include "support/TestFiles.h"
#include "support/XDisplay.h"

// The Debian package as CPack made it for this build (the CTest fixture "package_build"),
// looked at with Debian's own tools, and unpacked into a temporary root to run the program.

namespace {

using namespace testsupport;

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result RunTool(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString Architecture() {
    return RunTool("dpkg", {"--print-architecture"}).out.trimmed();
}

QString DebFile() {
    return QStringLiteral(MK_PACKAGE_DIR "/motivkarussell_%1_%2.deb")
        .arg(MK_PROJECT_VERSION, Architecture());
}

// The fields of the package's control file, as "dpkg-deb -I" shows them.
std::map<QString, QString> ControlFields(const QString& info) {
    std::map<QString, QString> fields;
    static const QRegularExpression field(QStringLiteral("^ ([A-Za-z-]+): (.*)$"),
                                          QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& match : field.globalMatch(info))
        fields[match.captured(1)] = match.captured(2);
    return fields;
}

// The text of the first element of that name in an XML file.
QString ElementText(const QString& path, const QString& name) {
    QXmlStreamReader xml(FileBytes(path));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            return xml.readElementText();
    }
    return {};
}

// The value of a key of a desktop entry.
QString EntryValue(const QString& path, const QString& key) {
    for (const QString& line : QString::fromUtf8(FileBytes(path)).split('\n')) {
        if (line.startsWith(key + '=')) return line.mid(key.size() + 1);
    }
    return {};
}

QStringList IconSizes() {
    return QString(MK_PNG_ICON_SIZES).split(',', Qt::SkipEmptyParts);
}

class DebianPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(DebFile())) << DebFile().toStdString();
        ASSERT_TRUE(root_.isValid());
    }

    // The package's files below a temporary root, as dpkg would install them below /.
    QString Unpack() {
        const QString target = root_.path() + "/root";
        const Result unpacked = RunTool("dpkg-deb", {"-x", DebFile(), target});
        EXPECT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
        return target;
    }

    QTemporaryDir root_;
};

TEST_F(DebianPackage, ControlFieldsComeFromTheProjectAndTheProgramsLibraries) {
    const Result info = RunTool("dpkg-deb", {"-I", DebFile()});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    std::map<QString, QString> fields = ControlFields(info.out);
    EXPECT_EQ(fields["Package"], "motivkarussell");
    EXPECT_EQ(fields["Version"], MK_PROJECT_VERSION);
    EXPECT_EQ(fields["Architecture"], Architecture());
    EXPECT_EQ(fields["Recommends"],
              "qt6-wayland, xdg-utils, qt6-translations-l10n, qt6-image-formats-plugins");
    EXPECT_EQ(fields["Section"], "x11");
    EXPECT_EQ(fields["Maintainer"], "QX-Werk <info@qx-werk.de>");
    EXPECT_TRUE(fields["Homepage"].startsWith("https://")) << fields["Homepage"].toStdString();
    // Each library package with the least version the program needs, as dpkg-shlibdeps
    // finds them in the program.
    const QStringList depends = fields["Depends"].split(", ");
    for (const char* library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                "libqt6dbus6", "libqt6network6", "libisal2"}) {
        EXPECT_TRUE(
            depends.filter(QRegularExpression(QString("^%1 \\(>= .+\\)$").arg(library))).size() ==
            1)
            << library << " in " << fields["Depends"].toStdString();
    }
    EXPECT_TRUE(info.out.contains(
        QRegularExpression(" md5sums\\s*$", QRegularExpression::MultilineOption)));
    // No maintainer scripts: installing and removing touch nothing of a user's, neither the
    // settings nor the picture the desktop shows, which the README tells to change first.
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        EXPECT_FALSE(info.out.contains(QRegularExpression(QString(" %1\\s").arg(script))))
            << script << " in\n"
            << info.out.toStdString();
}

TEST_F(DebianPackage, FilesAreTheProgramMenuEntryIconsMetadataManualAndCopyright) {
    const Result list = RunTool("dpkg-deb", {"-c", DebFile()});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    QStringList expected = {
        "./usr/bin/motivkarussell",
        "./usr/share/applications/motivkarussell.desktop",
        "./usr/share/doc/motivkarussell/changelog.gz",
        "./usr/share/doc/motivkarussell/copyright",
        "./usr/share/icons/hicolor/scalable/apps/motivkarussell.svg",
        "./usr/share/lintian/overrides/motivkarussell",
        "./usr/share/man/man1/motivkarussell.1.gz",
        "./usr/share/man/de/man1/motivkarussell.1.gz",
        "./usr/share/metainfo/" MK_APPSTREAM_ID ".metainfo.xml",
    };
    for (const QString& size : IconSizes())
        expected << QString("./usr/share/icons/hicolor/%1x%1/apps/motivkarussell.png").arg(size);
    expected.sort();

    QStringList files;
    for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(columns.size(), 6) << line.toStdString();
        EXPECT_EQ(columns[1], "root/root") << line.toStdString();
        if (columns[0].startsWith('d')) continue;
        const bool program = columns[5] == "./usr/bin/motivkarussell";
        EXPECT_EQ(columns[0], program ? "-rwxr-xr-x" : "-rw-r--r--") << line.toStdString();
        files << columns[5];
    }
    files.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(DebianPackage, FixedSizeIconsHaveTheirSizeAndAPicture) {
    const QString root = Unpack();
    for (const QString& size : IconSizes()) {
        const QImage icon(
            QString("%1/usr/share/icons/hicolor/%2x%2/apps/motivkarussell.png").arg(root, size));
        EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt())) << size.toStdString();
        // The picture's sky fills the middle of the icon.
        EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2).alpha(), 255);
    }
}

TEST_F(DebianPackage, MetadataValidatesAndNamesTheInstalledMenuEntryAndProgram) {
    const QString root = Unpack();
    const QString metainfo = root + "/usr/share/metainfo/" MK_APPSTREAM_ID ".metainfo.xml";
    const Result validation = RunTool("appstreamcli", {"validate", "--no-net", metainfo});
    EXPECT_EQ(validation.exitCode, 0) << validation.out.toStdString();
    EXPECT_EQ(ElementText(metainfo, "id"), MK_APPSTREAM_ID);
    EXPECT_TRUE(
        QFile::exists(root + "/usr/share/applications/" + ElementText(metainfo, "launchable")));
    EXPECT_TRUE(QFileInfo(root + "/usr/bin/" + ElementText(metainfo, "binary")).isExecutable());
}

TEST_F(DebianPackage, MenuEntryValidatesAndShowsTheWindowWithTheInstalledIcon) {
    const QString root = Unpack();
    const QString entry = root + "/usr/share/applications/motivkarussell.desktop";
    const Result validation = RunTool("desktop-file-validate", {entry});
    EXPECT_EQ(validation.exitCode, 0);
    EXPECT_EQ(validation.out + validation.err, "");
    EXPECT_EQ(EntryValue(entry, "Exec"), "motivkarussell -show");
    EXPECT_TRUE(QFile::exists(root + "/usr/share/icons/hicolor/scalable/apps/" +
                              EntryValue(entry, "Icon") + ".svg"));
}

// The English page and the shorter German one, which man shows under a German locale.
TEST_F(DebianPackage, ManualPagesRenderWithoutWarningsAndNameEveryArgument) {
    const QString root = Unpack();
    const struct {
        QString page;
        QStringList words;
    } pages[] = {
        {"/usr/share/man/man1/motivkarussell.1.gz",
         {"MOTIVKARUSSELL_DESKTOP", "motivkarussell.ini", "LC_MESSAGES"}},
        {"/usr/share/man/de/man1/motivkarussell.1.gz", {"BEZEICHNUNG", "LC_MESSAGES"}},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANROFFSEQ", "");
    environment.insert("MANWIDTH", "80");
    for (const auto& [page, words] : pages) {
        SCOPED_TRACE(page.toStdString());
        // As Debian's checks call it: every groff warning goes to the error output.
        const Result check = RunTool(
            "man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", root + page}, environment);
        EXPECT_EQ(check.exitCode, 0);
        EXPECT_EQ(check.err, "");

        QProcessEnvironment reading = environment;
        reading.insert("MANPAGER", "cat");
        const Result text = RunTool("man", {"-E", "ascii", "-l", root + page}, reading);
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        for (const QString& word :
             QStringList{"-next", "-previous", "-pause", "-resume", "-show", "-quit", "-reg",
                         "-auto", "--help", "--version", MK_PROJECT_VERSION} +
                 words)
            EXPECT_TRUE(text.out.contains(word)) << word.toStdString();
    }
}

TEST_F(DebianPackage, LintianFindsNothingToWarnAbout) {
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    const Result lintian = RunTool("lintian", {"--fail-on", "error,warning", DebFile()});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString();
    EXPECT_FALSE(
        lintian.out.contains(QRegularExpression("^[EW]: ", QRegularExpression::MultilineOption)))
        << lintian.out.toStdString();
}

// The unpacked program on a virtual display, with its home and XDG folders in the
// temporary folder: started as the autostart switch does, then from the menu entry and
// with commands, as a user would.
TEST_F(DebianPackage, UnpackedProgramStartsTakesCommandsAndWritesAValidAutostartEntry) {
    const QString root = Unpack();
    const QString program = root + "/usr/bin/motivkarussell";
    const QString home = root_.path() + "/home/";
    QProcessEnvironment environment = ProgramEnvironment(root_.path());
    environment.remove("DISPLAY");
    QDir().mkpath(home + "Pictures");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(home + "Pictures/red.png"));

    // No display needed for the version.
    EXPECT_EQ(RunTool(program, {"--version"}, environment).out,
              QString("Motivkarussell %1\n").arg(MK_PROJECT_VERSION));

    QProcess xvfb;
    const QString display = StartXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty());
    qputenv("DISPLAY", display.toUtf8());
    environment.insert("DISPLAY", display);
    QProcess running;
    running.setProcessEnvironment(environment);
    running.start(program, {"-reg"});
    const QString title = "^Einstellungen Motivkarussell$";
    // No tray here: the window shows once the program's 30 s wait for one is over.
    EXPECT_TRUE(WaitFor([&] { return WindowVisible(title); }, 45s));

    const QString autostart = root_.path() + "/XDG_CONFIG_HOME/autostart/motivkarussell.desktop";
    EXPECT_EQ(EntryValue(autostart, "Exec"), "\"" + program + "\" -auto");
    const Result validation = RunTool("desktop-file-validate", {autostart});
    EXPECT_EQ(validation.exitCode, 0);
    EXPECT_EQ(validation.out, "") << "no errors and no warnings";

    // The menu entry's command line, the program found where the package put it.
    QStringList menuCommand =
        EntryValue(root + "/usr/share/applications/motivkarussell.desktop", "Exec").split(' ');
    menuCommand.front() = root + "/usr/bin/" + menuCommand.front();
    EXPECT_EQ(RunTool(menuCommand.front(), menuCommand.mid(1), environment).exitCode, 0);
    EXPECT_EQ(RunTool(program, {"-next"}, environment).exitCode, 0);
    EXPECT_TRUE(WaitFor([] { return RootPixel(512, 384) == "#FF0000"; }))
        << RootPixel(512, 384).toStdString();
    EXPECT_EQ(RunTool(program, {"-quit"}, environment).exitCode, 0);
    EXPECT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);

    // Settings beside the program where its folder is writable, else in the user's folder.
    const QString settingsFolder = QFileInfo(root + "/usr/bin").isWritable()
                                       ? root + "/usr/bin/"
                                       : root_.path() + "/XDG_CONFIG_HOME/QX-Werk/motivkarussell/";
    EXPECT_TRUE(
        FileBytes(settingsFolder + "motivkarussell.ini").endsWith("WroteSuccesful=1\r\n\r\n"));
    EXPECT_EQ(FileBytes(settingsFolder + "Wallpaper.list"),
              (home + "Pictures/red.png\r\n").toUtf8());
}

}  // namespace
