// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "scan/StringList.h"

class QEventLoop;

// Folder scans on a thread of their own. The caller waits for the result in an event loop
// of its own, so that the tray, the window, a second start's commands and the requests to
// end are answered while a large tree or a slow share is read.
class BackgroundScan : public QObject {
    Q_OBJECT
  public:
    // Runs on the worker: fills list, and ends soon once stop is set.
    using Work = std::function<void(const QString& folder, const QString& filter, StringList& list,
                                    const std::atomic<bool>* stop)>;

    BackgroundScan(Work work, QObject* parent);
    // Stops what still runs.
    ~BackgroundScan() override;

    // The list work gives for folder and filter, sorted or not; none when Stop came
    // first or the event loops were told to end (QCoreApplication::exit). Asked for the same
    // while that scan runs, it waits for the running one instead of starting another. What
    // the work throws is thrown here.
    std::optional<StringList> Run(const QString& folder, const QString& filter, bool sorted);

    // Ends every wait without a result and refuses the scans asked for later: the program
    // ends. Returns at once.
    void Stop();

    // Whether a caller waits for a scan.
    bool Busy() const { return !waits_.empty(); }

  signals:
    // The first wait begins or the last one ends.
    void busyChanged(bool busy);

  private:
    struct Job;
    struct Wait {
        QEventLoop* loop;
        const Job* job;
    };

    std::shared_ptr<Job> Running(const QString& folder, const QString& filter, bool sorted) const;
    std::shared_ptr<Job> Begin(const QString& folder, const QString& filter, bool sorted);
    void Finished(std::shared_ptr<Job> job);

    const Work work_;
    std::vector<std::shared_ptr<Job>> jobs_;  // those whose worker runs
    std::vector<Wait*> waits_;
    bool stopped_ = false;
};
