// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/BackgroundScan.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// How long the end of the program waits for the workers it stopped. A worker notices
// the stop before its next folder; only one held in a read of a share that does not
// answer takes longer, and the process ends without it.
constexpr int kWorkerEndMs = 500;

}  // namespace

struct BackgroundScan::Job {
    Job(const QString& folder, const QString& filter, bool sorted)
        : folder(folder), filter(filter), result(sorted) {}

    const QString folder;
    const QString filter;
    // The worker's alone until it has finished.
    StringList result;
    std::atomic<bool> stop{false};
    // What the work threw, for the caller: an exception must not leave a thread.
    std::exception_ptr failure;
    QThread* worker = nullptr;
    bool finished = false;
};

BackgroundScan::BackgroundScan(Work work, QObject* parent)
    : QObject(parent), work_(std::move(work)) {}

BackgroundScan::~BackgroundScan() {
    Stop();
    // A worker that still runs is waited for briefly, so that none reads on while the
    // process ends; one that is not done by then is left to the end of the process, as
    // destroying a running QThread would abort it.
    const QDeadlineTimer deadline(kWorkerEndMs);
    for (const std::shared_ptr<Job>& job : jobs_) {
        if (job->worker->wait(deadline)) delete job->worker;
    }
}

std::optional<StringList> BackgroundScan::Run(const QString& folder, const QString& filter,
                                              bool sorted) {
    if (stopped_) return std::nullopt;
    std::shared_ptr<Job> job = Running(folder, filter, sorted);
    if (!job) job = Begin(folder, filter, sorted);
    QEventLoop loop;
    Wait wait{&loop, job.get()};
    waits_.push_back(&wait);
    if (waits_.size() == 1) emit busyChanged(true);
    // Returns at once when the program's event loops have been told to end.
    loop.exec();
    waits_.erase(std::find(waits_.begin(), waits_.end(), &wait));
    if (waits_.empty()) emit busyChanged(false);
    if (!job->finished || stopped_) return std::nullopt;
    if (job->failure) std::rethrow_exception(job->failure);
    return job->result;
}

std::shared_ptr<BackgroundScan::Job> BackgroundScan::Running(const QString& folder,
                                                             const QString& filter,
                                                             bool sorted) const {
    const auto same = [&](const std::shared_ptr<Job>& job) {
        return job->folder == folder && job->filter == filter && job->result.IsSorted() == sorted;
    };
    const auto found = std::find_if(jobs_.begin(), jobs_.end(), same);
    return found == jobs_.end() ? nullptr : *found;
}

std::shared_ptr<BackgroundScan::Job> BackgroundScan::Begin(const QString& folder,
                                                           const QString& filter, bool sorted) {
    auto job = std::make_shared<Job>(folder, filter, sorted);
    // The worker holds the job too: a worker left behind at the end never reads freed memory.
    job->worker = QThread::create([job, work = work_] {
        try {
            work(job->folder, job->filter, job->result, &job->stop);
        } catch (...) {
            job->failure = std::current_exception();
        }
    });
    job->worker->setObjectName(QStringLiteral("scan"));  // the thread's name in ps and top
    connect(job->worker, &QThread::finished, this, [this, job] { Finished(job); });
    jobs_.push_back(job);
    job->worker->start();
    return job;
}

// The job by value: deleting the worker drops the connection that holds it.
void BackgroundScan::Finished(std::shared_ptr<Job> job) {
    job->finished = true;
    job->worker->wait();  // it has emitted its last signal and is about to end
    delete job->worker;
    job->worker = nullptr;
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), job));
    for (Wait* wait : waits_) {
        if (wait->job == job.get()) wait->loop->quit();
    }
}

void BackgroundScan::Stop() {
    stopped_ = true;
    for (const std::shared_ptr<Job>& job : jobs_) job->stop = true;
    for (Wait* wait : waits_) wait->loop->quit();
}
