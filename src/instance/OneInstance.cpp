#include "instance/OneInstance.h"

#include "platform/InstanceChannel.h"
#include "platform/ShellFolders.h"

#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <memory>

TNewInstanceHook NewInstanceHook;

namespace {

QString& ClassName() {
    static QString name;
    return name;
}

std::unique_ptr<platform::InstanceChannel>& Channel() {
    static std::unique_ptr<platform::InstanceChannel> channel;
    return channel;
}

std::optional<std::uint32_t> AnswerHandOver(const platform::HandOverRecord& record) {
    try {
        return UtilWindowProc(record.processId, record.commandLine);
    } catch (const std::exception& error) {
        // The new copy gets no answer and runs on, as with a window that fails the message.
        qWarning("Motivkarussell: hand-over failed: %s", error.what());
        return std::nullopt;
    }
}

[[noreturn]] void EndRefusedCopy() {
    Channel().reset();
    std::exit(0);
}

}  // namespace

QString UtilWindowClassName() {
    if (ClassName().isEmpty()) {
        ClassName() = QStringLiteral("OneInstUtilWnd:") +
                      QFile::decodeName(QByteArray::fromStdString(platform::ProgramFilePath()));
    }
    return ClassName();
}

void OneInstanceStartup() {
    using Outcome = platform::InstanceChannel::Outcome;
    Channel() = std::make_unique<platform::InstanceChannel>(UtilWindowClassName().toStdString());
    const platform::HandOverRecord record{platform::CurrentProcessId(),
                                          platform::ProcessCommandLine()};
    const Outcome outcome = Channel()->ClaimOrHandOver(record, ListenWait, ReplyWait);
    switch (outcome.kind) {
        case Outcome::Owner:
            Channel()->Serve(AnswerHandOver);
            std::atexit(OneInstanceShutdown);
            return;
        case Outcome::Answered:
            if (outcome.reply == ReplyRefuse) EndRefusedCopy();
            break;
        case Outcome::TimedOut:
            // The copy that holds the channel lives but does not answer: running beside
            // it would break the one-copy rule, so this start ends as if refused.
            EndRefusedCopy();
        case Outcome::Unavailable:
            qWarning("Motivkarussell: no check for a running copy: %s", outcome.error.c_str());
            break;
        case Outcome::Unanswered:
        case Outcome::NoListener:
            break;
    }
    Channel().reset();
}

void OneInstanceShutdown() {
    Channel().reset();
    ClassName().clear();
}

std::uint32_t UtilWindowProc(std::uint32_t processId, const std::u16string& commandLine) {
    bool allow = false;
    if (NewInstanceHook) {
        NewInstanceHook(processId, QString::fromStdU16String(commandLine), allow);
    }
    return allow ? ReplyAllow : ReplyRefuse;
}
