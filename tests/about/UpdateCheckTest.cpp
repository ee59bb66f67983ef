// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "AboutFixture.h"
#include "HttpTestServer.h"
#include "about/Info.h"
#include "about/InfoTexts.h"
#include "about/UpdateCheck.h"
#include "support/TestFiles.h"

namespace {

using Route = HttpTestServer::Route;

// Byte i is (i * 7) % 256, so byte 37 is 259 % 256 = 3. Because 7 and 256 share no factor, each
// run of 256 bytes holds every byte value once, and a truncated, shifted or zero-filled copy
// compares unequal to the original.
QByteArray MakeArchive(qsizetype size) {
    QByteArray bytes;
    for (qsizetype i = 0; i < size; ++i) bytes.append(static_cast<char>((i * 7) % 256));
    return bytes;
}

// ASSERT_TRUE in this void helper returns only from the helper, so the calling test goes on and
// fails later on the file's contents.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden files are listed too, so a leftover file whose name starts with a dot also counts.
// Sorting by name keeps comparisons against fixed lists stable.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A tmpfs mounted for one test; root needs it to get a folder it cannot write.
class TmpfsMount {
  public:
    // Runs "mount -t tmpfs -o <options> tmpfs <folder>". mounted_ is true only on exit status 0,
    // so a mount that fails or cannot start leaves it false and the tests skip.
    TmpfsMount(const QString& folder, const QString& options) : folder_(folder) {
        mounted_ =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               options, QStringLiteral("tmpfs"), folder}) == 0;
    }
    // Unmounts only what this object mounted, so a failed mount never unmounts anything else at
    // that path.
    ~TmpfsMount() {
        if (mounted_) QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    bool Mounted() const { return mounted_; }

  private:
    // Kept for the umount call in the destructor.
    QString folder_;
    bool mounted_ = false;
};

// Each test starts with installed version 2.7, which the German texts show as "2,70". The
// fixture's server is the download location, and the temp directory holds an empty "out" folder.
class UpdateCheckTest : public AboutTest {
  protected:
    void SetUp() override {
        AboutTest::SetUp();
        UseInstalledVersion(2, 7);
        // Tests that need a clean request log or a short timeout build their own server and call
        // UseServer again.
        UseServer(server);
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("out")));
        outFolder = temp.filePath(QStringLiteral("out"));
    }

    // The archive cap is 256 * 1024 = 262144 bytes. A 300 * 1024 = 307200 byte archive exceeds it,
    // while 200 * 1024 = 204800 stays under it, so the full-disk test fails on the disk and not on
    // the cap. The version file may hold at most 1000 bytes.
    static void UseServer(const HttpTestServer& httpServer, int timeoutMs = 5000) {
        SetUpdateTransferSettingsForTesting(UpdateTransferSettings{
            .DownloadFolder = httpServer.Url("/download/"),
            .InactivityTimeoutMs = timeoutMs,
            .MaxVersionFileBytes = 1000,
            .MaxArchiveBytes = 256 * 1024,
        });
    }

    // Both files sit under /download/, the folder UseServer names. With declareLength false the
    // body is sent without a declared length, which the progress text then shows as a total of -1.
    static void ServeRelease(HttpTestServer& httpServer, const QByteArray& version,
                             const QByteArray& archive, bool declareLength = true) {
        httpServer.Serve("/download/motivkarussell.ver", Route::Body(version, declareLength));
        httpServer.Serve("/download/motivkarussell.zip", Route::Body(archive, declareLength));
    }

    // Fresh answers: Yes to the question, saveAs in the save dialog.
    void AnswerPrompts(const QString& saveAs, bool opens = true) {
        // Starts from a fresh FakePrompts so messages, saveRequest and opened from an earlier loop
        // case do not carry over.
        prompts = FakePrompts();
        prompts.answerYes = true;
        prompts.saveAs = saveAs;
        prompts.openSucceeds = opens;
    }

    // Runs the update command of a fresh dialog; returns its final status bar text.
    QString RunUpdate() {
        // The dialog lives only for this call. Getnewversionclick finishes the whole update before
        // returning, since the callers inspect the server and prompts right after. The text
        // returned is the StatusBar child's message at that moment.
        Tinfodialog dialog(nullptr);
        dialog.show();
        dialog.Getnewversionclick();
        return dialog.findChild<QStatusBar*>(QStringLiteral("StatusBar"))->currentMessage();
    }

    // Any request line ending in ".zip" counts, whether HEAD or GET.
    bool ArchiveRequested() const {
        for (const QByteArray& line : server.RequestLines())
            if (line.endsWith(".zip")) return true;
        return false;
    }

    // Gives the kinds in the order they were shown.
    QList<MessageKind> Kinds() const {
        QList<MessageKind> kinds;
        for (const FakePrompts::Shown& shown : prompts.messages) kinds << shown.kind;
        return kinds;
    }

    // Its request log grows across every RunUpdate call in a test, so looped tests that check the
    // log build a server per case.
    HttpTestServer server;
    QString outFolder;
    // Its 3000 bytes are the numbers in the progress texts "3000 of 3000 Bytes downloaded".
    const QByteArray archive = MakeArchive(3000);
};

// The two locales also differ in whether the desktop opens the archive. When opening fails, the
// English case shows an extra message between the question and the install hint.
TEST_F(UpdateCheckTest, DownloadsSavesAsZipAndHandsTheArchiveToTheDesktop) {
    struct Case {
        const char* locale;
        bool opens;
        QString question;
        QString unzipFailed;  // empty when the desktop opens the archive
        QString installHint;
        QString progress;
        QString filter;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", true,
         QStringLiteral("Version 2,70, auf dem Server ist 2,80.\rAktualisieren?"), QString(),
         QStringLiteral("Installierte Version 2,70\rVersion auf dem Server 2,80\rBitte beenden Sie "
                        "nun zuerst dieses Programm.\rDanach entpacken Sie nun die Dateien im Zip "
                        "Archiv in ihr Programmverzeichnis"),
         QStringLiteral("Heruntergeladen 3000 von 3000 Bytes"), QStringLiteral("Alles (*.*)")},
        {"en_US.UTF-8", false,
         QStringLiteral("Version 2.70, on the Server you find 2.80.\rdo you want to upgrade?"),
         QStringLiteral("ZIP Decompressor can not be started!"),
         QStringLiteral("Installed version 2.70\rVersion on the Server 2.80\rPlease close now this "
                        "program.\rafter that pleas unzip the files of the zip archive in the "
                        "installation folder"),
         QStringLiteral("3000 of 3000 Bytes downloaded"), QStringLiteral("Anything (*.*)")},
    };
    // The save dialog is expected to start in this file's folder and to propose its name with
    // ".Bin" replaced: prog/MotivKarussell.Bin becomes prog/MotivKarussell.zip.
    const QString program = temp.filePath(QStringLiteral("prog/MotivKarussell.Bin"));
    WriteFile(program, "program");
    SetProgramFileForTesting(program);
    for (const Case& c : cases) {
        // Reset before switching the language so that the texts checked below come from this
        // case's locale.
        ResetInfoTextsForTesting();
        UseLanguage(c.locale);
        // A server per case, so RequestLines holds exactly this case's four requests.
        HttpTestServer release;
        UseServer(release);
        ServeRelease(release, "2,8\r\n", archive);
        // The name typed ends in .txt, but the file written is Neu.zip, as the checks below
        // expect.
        AnswerPrompts(outFolder + "/Neu.txt", c.opens);
        // Removes the previous case's archive so that FilesIn sees only what this case wrote.
        QFile::remove(outFolder + "/Neu.zip");

        EXPECT_EQ(RunUpdate(), c.progress) << c.locale;

        // Each file is probed with HEAD before its GET, and the version file is read completely
        // before the archive is touched.
        EXPECT_EQ(release.RequestLines(),
                  QList<QByteArray>(
                      {"HEAD /download/motivkarussell.ver", "GET /download/motivkarussell.ver",
                       "HEAD /download/motivkarussell.zip", "GET /download/motivkarussell.zip"}));
        for (const HttpTestServer::Request& request : release.Requests()) {
            EXPECT_EQ(request.headers.value("accept"),
                      "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
            EXPECT_EQ(request.headers.value("user-agent"),
                      "Mozilla/3.0 (compatible; Indy Library)");
        }
        ASSERT_TRUE(prompts.saveRequest.has_value());
        EXPECT_EQ(prompts.saveRequest->filter, c.filter);
        EXPECT_EQ(prompts.saveRequest->defaultSuffix, QStringLiteral("zip"));
        EXPECT_EQ(prompts.saveRequest->folder, temp.filePath(QStringLiteral("prog")));
        EXPECT_EQ(prompts.saveRequest->fileName,
                  temp.filePath(QStringLiteral("prog/MotivKarussell.zip")));

        // Neu.txt is never created, and no temporary or hidden file is left beside the archive.
        EXPECT_EQ(FilesIn(outFolder), QStringList({"Neu.zip"})) << c.locale;
        EXPECT_EQ(testsupport::FileBytes(outFolder + "/Neu.zip"), archive);
        EXPECT_EQ(prompts.opened, QList<QUrl>({QUrl::fromLocalFile(outFolder + "/Neu.zip")}));

        QStringList texts;
        for (const FakePrompts::Shown& shown : prompts.messages) texts << shown.text;
        // Expected order: the question, then the unzip failure only when opening failed, then the
        // install hint. Only the first is a Confirmation.
        QStringList expected = {c.question};
        if (!c.unzipFailed.isEmpty()) expected << c.unzipFailed;
        expected << c.installHint;
        EXPECT_EQ(texts, expected) << c.locale;
        QList<MessageKind> kinds(expected.size(), MessageKind::Information);
        kinds[0] = MessageKind::Confirmation;
        EXPECT_EQ(Kinds(), kinds) << c.locale;
    }
}

// Examples from the cases: "2.8" stops at the period and reads as 2, shown as "2,00". "2,8\n3,9\n"
// uses only the first line. "v2,8" yields an empty run and an error naming ''. "2,8,1" is taken
// whole and fails to convert. Installed 3.3 against "3,10" still asks, although 3,10 read as a
// decimal is below 3,30.
TEST_F(UpdateCheckTest, ServerVersionIsTheLeadingRunOfDigitsAndCommas) {
    struct Case {
        QByteArray body;
        std::uint16_t installedMajor, installedMinor;
        MessageKind kind;
        QString text;
    };
    const QString upToDate =
        QStringLiteral("Derzeit befindet sich keine aktuellere Version auf dem Server");
    const Case cases[] = {
        {"2,8\r\n", 2, 7, MessageKind::Confirmation,
         QStringLiteral("Version 2,70, auf dem Server ist 2,80.\rAktualisieren?")},
        {"2,8\n3,9\n", 2, 7, MessageKind::Confirmation,
         QStringLiteral("Version 2,70, auf dem Server ist 2,80.\rAktualisieren?")},
        {"2.8", 1, 5, MessageKind::Confirmation,
         QStringLiteral("Version 1,50, auf dem Server ist 2,00.\rAktualisieren?")},
        {"12,25 beta", 3, 3, MessageKind::Confirmation,
         QStringLiteral("Version 3,30, auf dem Server ist 12,25.\rAktualisieren?")},
        {"v2,8", 2, 7, MessageKind::Error,
         QStringLiteral("'' is not a valid floating point value")},
        {"", 2, 7, MessageKind::Error, QStringLiteral("'' is not a valid floating point value")},
        {"2,8,1", 2, 7, MessageKind::Error,
         QStringLiteral("'2,8,1' is not a valid floating point value")},
        {"3,3", 3, 3, MessageKind::Information, upToDate},
        {"2,8", 3, 3, MessageKind::Information, upToDate},
        {"3", 3, 3, MessageKind::Information, upToDate},
        // A person reads minor 10 as newer than minor 3.
        {"3,10", 3, 3, MessageKind::Confirmation,
         QStringLiteral("Version 3,30, auf dem Server ist 3,10.\rAktualisieren?")},
    };
    prompts.answerYes = false;
    for (const Case& c : cases) {
        // Routes and installed version are replaced per case on the shared server, whose request
        // log keeps every case's requests for ArchiveRequested.
        UseInstalledVersion(c.installedMajor, c.installedMinor);
        ServeRelease(server, c.body, archive);
        prompts.messages.clear();
        RunUpdate();
        // Every outcome, question, up-to-date note or parse error, is exactly one message.
        ASSERT_EQ(prompts.messages.size(), 1) << c.body.toStdString();
        EXPECT_EQ(prompts.messages[0].kind, c.kind) << c.body.toStdString();
        EXPECT_EQ(prompts.messages[0].text, c.text) << c.body.toStdString();
    }
    EXPECT_FALSE(ArchiveRequested());
    EXPECT_FALSE(prompts.saveRequest.has_value());
    // Reading the comma-separated number switched no number format.
    EXPECT_EQ(QLocale().toString(2.5), QStringLiteral("2,5"));
}

// Yes is preset, so any question asked would lead to an archive request. None is made, and nothing
// is said.
TEST_F(UpdateCheckTest, NoInstalledVersionEndsTheCommandSilently) {
    SetVersionResourceForTesting(std::nullopt);
    ServeRelease(server, "9,9\n", archive);
    prompts.answerYes = true;
    RunUpdate();
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_FALSE(ArchiveRequested());
}

// Only the archive is served, so the version file's HEAD gets Not Found and no GET follows for
// either file.
TEST_F(UpdateCheckTest, MissingVersionFileShowsTheHttpErrorAndDownloadsNothing) {
    server.Serve("/download/motivkarussell.zip", Route::Body(archive));
    prompts.answerYes = true;
    RunUpdate();
    ASSERT_EQ(Kinds(), QList<MessageKind>({MessageKind::Error}));
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("Not Found")))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(server.RequestLines(), QList<QByteArray>({"HEAD /download/motivkarussell.ver"}));
}

// An empty saveAs stands for Cancel.
TEST_F(UpdateCheckTest, CancelInTheSaveDialogWritesNothingAndSaysNothingMore) {
    ServeRelease(server, "2,8\n", archive);
    prompts.answerYes = true;
    prompts.saveAs.clear();
    RunUpdate();
    EXPECT_TRUE(prompts.saveRequest.has_value());
    EXPECT_EQ(Kinds(), QList<MessageKind>({MessageKind::Confirmation}));
    EXPECT_TRUE(FilesIn(outFolder).isEmpty());
    // The program folder still holds only its one file, so nothing was saved next to the program
    // either.
    EXPECT_TRUE(FilesIn(temp.filePath(QStringLiteral("prog"))) == QStringList({"motivkarussell"}));
    EXPECT_TRUE(prompts.opened.isEmpty());
}

// The file still arrives whole. Only the total in the status text becomes -1.
TEST_F(UpdateCheckTest, ServerWithoutLengthShowsMinusOneAsTotal) {
    ServeRelease(server, "2,8\n", archive, /*declareLength=*/false);
    prompts.answerYes = true;
    prompts.saveAs = outFolder + "/release.zip";
    EXPECT_EQ(RunUpdate(), QStringLiteral("Heruntergeladen 3000 von -1 Bytes"));
    EXPECT_EQ(testsupport::FileBytes(outFolder + "/release.zip"), archive);
}

// A 302 for the version file and a 301 for the archive are both followed to their targets. The run
// ends with the question and the install hint.
TEST_F(UpdateCheckTest, RedirectsAreFollowed) {
    server.Serve("/download/motivkarussell.ver",
                 Route::Redirect(302, server.Url("/moved/version.txt").toEncoded()));
    server.Serve("/download/motivkarussell.zip",
                 Route::Redirect(301, server.Url("/moved/release.zip").toEncoded()));
    server.Serve("/moved/version.txt", Route::Body("2,8\n"));
    server.Serve("/moved/release.zip", Route::Body(archive));
    prompts.answerYes = true;
    prompts.saveAs = outFolder + "/release.zip";
    RunUpdate();
    EXPECT_TRUE(server.RequestLines().contains("GET /moved/version.txt"));
    EXPECT_TRUE(server.RequestLines().contains("GET /moved/release.zip"));
    EXPECT_EQ(testsupport::FileBytes(outFolder + "/release.zip"), archive);
    EXPECT_EQ(Kinds(), QList<MessageKind>({MessageKind::Confirmation, MessageKind::Information}));
}

// A failure on the version file ends with a single error before any question. A failure on the
// archive comes after the question and is reported with the connect text. No case reaches the save
// dialog, so the archive is fetched completely before a name is asked for.
TEST_F(UpdateCheckTest, StalledOrOversizedTransfersEndWithAnError) {
    struct Case {
        const char* what;
        Route version;
        Route release;
        QList<MessageKind> kinds;
        QString lastText;  // the last message shown, or a telling part of it
    };
    const QString connectError = QStringLiteral("Problem beim Verbinden mit dem Server");
    const QList<MessageKind> failedDownload = {MessageKind::Confirmation, MessageKind::Information};
    // The oversized version file is "2,8" plus 2000 spaces, 2003 bytes against the 1000 byte cap.
    // The last case shows that the archive cap also holds when no length is declared.
    const Case cases[] = {
        {"version file stalls",
         Route::Stall(),
         Route::Body(archive),
         {MessageKind::Error},
         QStringLiteral("No data from")},
        {"version file too large",
         Route::Body("2,8" + QByteArray(2000, ' ')),
         Route::Body(archive),
         {MessageKind::Error},
         QStringLiteral("larger than 1000 bytes")},
        {"archive stalls", Route::Body("2,8"), Route::Stall(), failedDownload, connectError},
        {"archive too large", Route::Body("2,8"), Route::Body(MakeArchive(300 * 1024)),
         failedDownload, connectError},
        {"archive too large, length undeclared", Route::Body("2,8"),
         Route::Body(MakeArchive(300 * 1024), false), failedDownload, connectError},
    };
    for (const Case& c : cases) {
        // A fresh server per case with a 300 ms inactivity timeout, so the stalled cases end
        // quickly.
        HttpTestServer hostile;
        UseServer(hostile, /*timeoutMs=*/300);
        hostile.Serve("/download/motivkarussell.ver", c.version);
        hostile.Serve("/download/motivkarussell.zip", c.release);
        AnswerPrompts(outFolder + "/release.zip");
        RunUpdate();
        EXPECT_EQ(Kinds(), c.kinds) << c.what;
        // With no message, last is empty and the contains check fails with the case's name.
        const QString last = prompts.messages.isEmpty() ? QString() : prompts.messages.last().text;
        EXPECT_TRUE(last.contains(c.lastText)) << c.what << ": " << last.toStdString();
        EXPECT_FALSE(prompts.saveRequest.has_value()) << c.what;
        EXPECT_TRUE(FilesIn(outFolder).isEmpty()) << c.what;
    }
}

TEST_F(UpdateCheckTest, UnwritableFolderReportsConnectErrorAndLeavesNothing) {
    const QString folder = temp.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::optional<TmpfsMount> mount;
    // Root ignores permission bits, so for root a read-only tmpfs is mounted over the folder
    // instead. Other users get an owner read and execute only folder.
    if (geteuid() == 0) {
        mount.emplace(folder, QStringLiteral("ro,size=64k"));
        if (!mount->Mounted()) GTEST_SKIP() << "no read-only mount possible";
    } else {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    ServeRelease(server, "2,8\n", archive);
    prompts.answerYes = true;
    prompts.saveAs = folder + "/release.zip";
    RunUpdate();
    // The failed write is reported with the same connect text as a failed transfer, after the
    // question.
    EXPECT_EQ(Kinds(), QList<MessageKind>({MessageKind::Confirmation, MessageKind::Information}));
    EXPECT_EQ(prompts.messages.value(1).text,
              QStringLiteral("Problem beim Verbinden mit dem Server"));
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    EXPECT_TRUE(prompts.opened.isEmpty());
    // Gives write permission back so the temporary directory can be removed. The mount, if any, is
    // undone when the optional leaves scope.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The 16k tmpfs cannot take the 200 KiB archive, although the archive is under the transfer cap.
// The existing release.zip adds a replace question, answered Yes. Afterwards the earlier file
// keeps its bytes and no second file is left.
TEST_F(UpdateCheckTest, FullDiskKeepsTheEarlierArchiveWhole) {
    const QString folder = temp.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TmpfsMount mount(folder, QStringLiteral("size=16k"));
    if (!mount.Mounted()) GTEST_SKIP() << "no tmpfs mount possible";
    WriteFile(folder + "/release.zip", "earlier archive");
    ServeRelease(server, "2,8\n", MakeArchive(200 * 1024));
    prompts.answerYes = true;
    prompts.saveAs = folder + "/release.zip";
    RunUpdate();
    EXPECT_EQ(Kinds(), QList<MessageKind>({MessageKind::Confirmation, MessageKind::Confirmation,
                                           MessageKind::Information}));
    EXPECT_EQ(prompts.messages.value(2).text,
              QStringLiteral("Problem beim Verbinden mit dem Server"));
    EXPECT_EQ(FilesIn(folder), QStringList({"release.zip"}));
    EXPECT_EQ(testsupport::FileBytes(folder + "/release.zip"), "earlier archive");
}

// ".zip" is forced on the chosen name; the question before replacing a file is about the
// file really written, and No brings the dialog back.
TEST_F(UpdateCheckTest, ReplacingIsAskedAboutTheFileReallyWritten) {
    // Neu.txt, the typed name, is always present. Neu.zip is the file actually written. Other gets
    // ".zip" appended when chosen.
    const QString typed = outFolder + "/Neu.txt";
    const QString written = outFolder + "/Neu.zip";
    const QString other = outFolder + "/Other";
    const QString question = "Neu.zip already exists.\nDo you want to replace it?";
    const struct {
        const char* what;
        bool zipExists;
        QStringList chosen;
        QList<bool> answers;  // the update question's first
        int dialogs;
        bool asked;
        QString archiveIn;  // the file that gets the archive, empty: none
    } cases[] = {
        {"replace", true, {typed}, {true, true}, 1, true, written},
        {"no, then cancel", true, {typed, ""}, {true, false}, 2, true, ""},
        {"no, then another name", true, {typed, other}, {true, false}, 2, true, other + ".zip"},
        {"only the typed name exists", false, {typed}, {true}, 1, false, written},
    };
    ServeRelease(server, "2,8\n", archive);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the archives of the previous case and rewrites the typed file, so each case
        // starts from its own files.
        QFile::remove(written);
        QFile::remove(other + ".zip");
        WriteFile(typed, "typed name");
        if (c.zipExists) WriteFile(written, "earlier archive");
        // Resets the prompts, after which saveAnswers gives one name per save dialog opened.
        AnswerPrompts(QString());
        prompts.saveAnswers = c.chosen;
        prompts.answers = c.answers;
        RunUpdate();
        EXPECT_EQ(prompts.saveDialogs, c.dialogs);
        if (c.dialogs > 1) {
            // The dialog shown again after No proposes the zip name, not the one typed.
            EXPECT_EQ(prompts.saveRequest->fileName, written);
        }
        QStringList texts;
        for (const FakePrompts::Shown& shown : prompts.messages) texts << shown.text;
        EXPECT_EQ(texts.contains(question), c.asked) << texts.join(" | ").toStdString();
        const QByteArray earlier = c.zipExists ? "earlier archive" : "";
        EXPECT_EQ(testsupport::FileBytes(written), c.archiveIn == written ? archive : earlier);
        EXPECT_EQ(testsupport::FileBytes(other + ".zip"),
                  c.archiveIn == other + ".zip" ? archive : "");
        // In every case the typed file keeps its bytes.
        EXPECT_EQ(testsupport::FileBytes(typed), "typed name");
    }
}

// The real save dialog does not ask about the name typed, which is not the one written.
TEST_F(UpdateCheckTest, RealSaveDialogLeavesTheQuestionToTheFileWritten) {
    const QString typed = outFolder + "/Neu.txt";
    WriteFile(typed, "typed name");
    WriteFile(outFolder + "/Neu.zip", "earlier archive");
    ServeRelease(server, "2,8\n", archive);
    AnswerPrompts(QString());
    // Every 20 ms the driver looks at the active modal widget. It records each message box and
    // answers No, types the name into the first file dialog and presses Return, and rejects any
    // later dialog so the test cannot hang.
    prompts.realSaveDialog = true;
    QStringList seen;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << "box: " + box->text();
            static_cast<QDialog*>(box)->done(QMessageBox::No);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen << "dialog";
            // A non-empty seen means something was already shown, so this dialog is a second one
            // and is closed.
            if (seen.size() > 1) return dialog->reject();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(typed);
            // Queued: a box the dialog opens must not block this driver.
            QMetaObject::invokeMethod(
                name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
        }
    });
    driver.start();
    RunUpdate();
    // Only the file dialog was seen, so the real dialog asked nothing about the existing Neu.txt.
    // The replace question for Neu.zip went through prompts as the second of three messages.
    EXPECT_EQ(seen, QStringList({"dialog"}));
    EXPECT_EQ(testsupport::FileBytes(outFolder + "/Neu.zip"), archive);
    EXPECT_EQ(testsupport::FileBytes(typed), "typed name");
    ASSERT_EQ(prompts.messages.size(), 3);
    EXPECT_EQ(prompts.messages[1].text, "Neu.zip already exists.\nDo you want to replace it?");
}

}  // namespace
