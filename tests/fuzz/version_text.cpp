// SPDX-License-Identifier: GPL-3.0-or-later
// The update check's version text: the real command of the about dialog fetches any bytes
// as the server's version file from a local server. Whatever they are, the check ends
// with exactly one message to the user (a question, "up to date" or an error), never a
// crash, and asks for the archive only after the user said yes (here always no).
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "about/HttpTestServer.h"
#include "about/Info.h"
#include "about/UpdateCheck.h"
#include "fuzz/FuzzSupport.h"
#include "widgets/Dialogs.h"

namespace {

// Says no to every question, cancels every dialog and opens nothing.
struct Refusals : Dialogs {
    QList<MessageKind> shown;

    bool Message(QWidget*, MessageKind kind, const QString&) override {
        shown << kind;
        return false;
    }
    QString SaveFileName(QWidget*, const SaveDialogRequest&) override { return QString(); }
    bool OpenUrl(const QUrl&) override { return false; }
};

struct UpdateCheck {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<Tinfodialog> dialog;
    Refusals dialogs;
};

UpdateCheck& TheUpdateCheck() {
    static UpdateCheck check = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("LANG", "de_DE.UTF-8");
        static int argc = 1;
        static char name[] = "fuzz_version_text";
        static char* argv[] = {name, nullptr};
        UpdateCheck made;
        made.application = std::make_unique<QApplication>(argc, argv);
        made.folder = std::make_unique<QTemporaryDir>();
        const QString program = made.folder->filePath(QStringLiteral("motivkarussell"));
        QFile file(program);
        fuzz::Require(file.open(QIODevice::WriteOnly) && file.write("program") == 7, "program");
        file.close();
        SetProgramFileForTesting(program);
        made.dialog = std::make_unique<Tinfodialog>(nullptr);
        return made;
    }();
    return check;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    UpdateCheck& check = TheUpdateCheck();
    check.dialogs.shown.clear();
    SetDialogsForTesting(&check.dialogs);
    // A fresh server each time, so that its record of requests does not grow.
    check.server = std::make_unique<HttpTestServer>();
    SetUpdateTransferSettingsForTesting(UpdateTransferSettings{
        .DownloadFolder = check.server->Url("/download/"),
        .InactivityTimeoutMs = 5000,
        .MaxVersionFileBytes = 1 << 20,
        .MaxArchiveBytes = 1024,
    });
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    check.server->Serve("/download/motivkarussell.ver", HttpTestServer::Route::Body(body));
    check.dialog->Getnewversionclick();
    fuzz::Require(check.dialogs.shown.size() == 1, "exactly one message ends the check");
    for (const auto& request : check.server->Requests()) {
        fuzz::Require(!request.path.endsWith(".zip"), "no archive without the user's yes");
    }
    return 0;
}
