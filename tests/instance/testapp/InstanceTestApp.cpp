// SPDX-License-Identifier: GPL-3.0-or-later
// A small program with the single-instance layers and one window, for the process tests.
// Environment:
//   MK_TESTAPP_LOG      file the running copy appends each hand-over to
//   MK_TESTAPP_HANDLER  "refuse" (default), "allow", "none" (no handler), "hang" (the
//                       handler blocks for 8 s), "throw" (the handler fails),
//                       "nocomponent" (no TInstanceCheck)
// Prints "ready <window id>" once its window is on screen; ends with 1 when it cannot
// check for a running copy.
#include "instance/InstanceCheck.h"
#include "instance/OneInstance.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

class Window : public QRasterWindow {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan);
    }
};

void Log(const QString& text) {
    QFile file(qEnvironmentVariable("MK_TESTAPP_LOG"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&file) << text << '\n';
}

void OnNewInstance(TInstanceCheck*, std::uint32_t processId, StringList& params, bool& allow,
                   OutcomeReply&) {
    const QString mode = qEnvironmentVariable("MK_TESTAPP_HANDLER", QStringLiteral("refuse"));
    if (mode == QLatin1String("hang")) QThread::sleep(8);
    if (mode == QLatin1String("throw")) throw std::runtime_error("handler failed");
    allow = mode == QLatin1String("allow");
    QString entry = QStringLiteral("pid=%1 count=%2").arg(processId).arg(params.Count());
    for (const QString& item : params.Items()) entry += QStringLiteral("\nitem=") + item;
    Log(entry);
}

}  // namespace

int main(int argc, char** argv) {
    switch (OneInstanceStartup().kind) {
        case HandOverResult::Runs:
        case HandOverResult::Unchecked:
        case HandOverResult::LetThrough:
            break;
        default:
            return 0;
    }
    InstanceCheckStartup();
    QGuiApplication app(argc, argv);
    if (!OneInstanceFailure().isEmpty()) return 1;

    const QString mode = qEnvironmentVariable("MK_TESTAPP_HANDLER", QStringLiteral("refuse"));
    std::unique_ptr<TInstanceCheck> check;
    if (mode != QLatin1String("nocomponent")) check = std::make_unique<TInstanceCheck>();
    if (check && mode != QLatin1String("none")) check->OnNewInstance = OnNewInstance;

    Window window;
    window.setTitle(QStringLiteral("instance-testapp"));
    window.resize(320, 200);
    window.show();
    if (check) check->MainWindow = [&window] { return &window; };
    QTimer::singleShot(0, &window, [&window] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    const int result = app.exec();
    OneInstanceShutdown();
    return result;
}
