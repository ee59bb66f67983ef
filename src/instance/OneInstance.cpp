// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/OneInstance.h"

#include "platform/InstanceChannel.h"
#include "platform/Process.h"
#include "platform/ShellFolders.h"
#include "scan/FileName.h"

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

std::optional<std::uint32_t> AnswerHandOver(const platform::HandOverRecord& record,
                                            const platform::LaterReply& later) {
    try {
        return UtilWindowProc(record.processId, record.commandLine, later);
    } catch (const std::exception& error) {
        // The new copy gets no answer and ends: this copy still holds the lock.
        qWarning("Motivkarussell: hand-over failed: %s", error.what());
        return std::nullopt;
    }
}

}  // namespace

QString UtilWindowClassName() {
    if (ClassName().isEmpty()) {
        ClassName() =
            QStringLiteral("OneInstUtilWnd:") + DecodeFileName(platform::ProgramFilePath());
    }
    return ClassName();
}

HandOverResult OneInstanceStartup() {
    using Outcome = platform::InstanceChannel::Outcome;
    Channel() = std::make_unique<platform::InstanceChannel>(UtilWindowClassName().toStdString());
    const platform::HandOverRecord record{platform::CurrentProcessId(),
                                          platform::ProcessCommandLine()};
    const Outcome outcome = Channel()->ClaimOrHandOver(record, ListenWait, ReplyWait);
    HandOverResult result;
    switch (outcome.kind) {
        case Outcome::Owner:
            Channel()->Serve(AnswerHandOver);
            std::atexit(OneInstanceShutdown);
            return result;
        case Outcome::Answered:
            if (outcome.reply == ReplyRefuseOutcomeFollows) {
                const Outcome later = Channel()->AwaitLaterReply(OutcomeWait);
                result = later.kind == Outcome::Answered
                             ? HandOverResult{HandOverResult::Reported, later.reply}
                             : HandOverResult{HandOverResult::NoAnswer};
            } else if (outcome.reply == ReplyRefuse) {
                result.kind = HandOverResult::Refused;
            } else {
                // Runs on without a channel; the lock stays the other copy's.
                result.kind = HandOverResult::LetThrough;
            }
            break;
        case Outcome::Unanswered:
        case Outcome::TimedOut:
        case Outcome::NoListener:
            result.kind = HandOverResult::NoAnswer;
            break;
        case Outcome::Unavailable:
            Failure() = QString::fromStdString(outcome.error);
            qWarning("Motivkarussell: %s", outcome.error.c_str());
            result.kind = HandOverResult::Unchecked;
            break;
    }
    Channel().reset();
    return result;
}

QString OneInstanceFailure() {
    return Failure();
}

void OneInstanceShutdown() {
    Channel().reset();
    ClassName().clear();
}

std::uint32_t UtilWindowProc(std::uint32_t processId, const std::u16string& commandLine,
                             OutcomeReply::Send later) {
    bool allow = false;
    OutcomeReply outcome(std::move(later));
    if (NewInstanceHook) {
        NewInstanceHook(processId, QString::fromStdU16String(commandLine), allow, outcome);
    }
    if (allow) return ReplyAllow;
    return outcome.Taken() ? ReplyRefuseOutcomeFollows : ReplyRefuse;
}
