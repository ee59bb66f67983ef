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

QString& Failure() {
    static QString failure;
    return failure;
}

std::unique_ptr<platform::InstanceChannel>& Channel() {
    static std::unique_ptr<platform::InstanceChannel> channel;
    return channel;
}

std::optional<std::uint32_t> AnswerHandOver(const platform::HandOverRecord& record) {
    try {
        return UtilWindowProc(record.processId, record.commandLine);
    } catch (const std::exception& error) {
        // The new copy gets no answer and ends: this copy still holds the lock.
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
            break;  // let through: runs on without a channel, the lock stays the other copy's
        case Outcome::Unanswered:
        case Outcome::TimedOut:
        case Outcome::NoListener:
            // A live copy holds the lock; whatever its socket does, this start must not run
            // beside it and write the same settings file.
            EndRefusedCopy();
        case Outcome::Unavailable:
            Failure() = QString::fromStdString(outcome.error);
            qWarning("Motivkarussell: %s", outcome.error.c_str());
            break;
    }
    Channel().reset();
}

QString OneInstanceFailure() {
    return Failure();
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
