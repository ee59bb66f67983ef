// SPDX-License-Identifier: GPL-3.0-or-later
// The core's steps back through the pictures it showed, its pause and its trash.
#include <QDir>
#include <QFile>

#include <stdexcept>

#include "carousel/Carousel.h"
#include "carousel/ChangeCycle.h"
#include "platform/Trash.h"
#include "scan/ScanFolder.h"
#include "settings/ListFile.h"

namespace {

int IndexIn(const StringList& list, const QString& name) {
    for (int i = 0; i < list.Count(); ++i) {
        if (list.At(i) == name) return i;
    }
    return -1;
}

}  // namespace

bool Carousel::PreviousWallpaper() {
    PullOptions();
    if (!ShowFromHistory(history_.Back(ImageFileExists))) return false;
    if (timerTask_ == TimerTask::ChangeWallpaper) Timer_->Restart();
    return true;
}

bool Carousel::CanGoBack() const {
    return history_.CanGoBack(ImageFileExists);
}

bool Carousel::ShowFromHistory(const std::optional<ShownPictures>& shown) {
    if (!shown) return false;
    shownNames_ = shown->names;
    Lastname_ = shownNames_[shown->primary];
    // A set made for another number of monitors than there are now: its primary's picture
    // alone, on all of them.
    if (shownNames_.size() > 1 && MonitorsOfChange().count != shownNames_.size())
        shownNames_ = QStringList{Lastname_};
    // The next picture in order follows the last one shown, as after any change.
    for (const QString& name : shownNames_) {
        if (const int index = IndexIn(Dateiliste_, name); index >= 0) Num_ = index;
    }
    noPicturesReported_ = false;
    lastchanged_ = services_.Now();
    ShowPictures();
    AnnounceChange();
    return true;
}

void Carousel::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    HoldTimerWhilePaused();
    emit pausedChanged(paused_);
}

void Carousel::HoldTimerWhilePaused() {
    Timer_->SetHeld(paused_ && timerTask_ == TimerTask::ChangeWallpaper);
}

void Carousel::MoveCurrentToTrash() {
    const QString name = Lastname_;
    if (name.isEmpty()) return;  // no picture shown yet
    QFile file(name);
    const std::string trashProblem = platform::HomeTrashProblem();
    if (!trashProblem.empty() || !file.moveToTrash()) {
        const QString reason =
            trashProblem.empty()
                ? file.errorString()
                : tr("Der Ordner %1 lässt sich nicht anlegen.")
                      .arg(QDir::toNativeSeparators(QString::fromStdString(trashProblem)));
        throw std::runtime_error(tr("%1 ließ sich nicht in den Papierkorb verschieben: %2")
                                     .arg(QDir::toNativeSeparators(name), reason)
                                     .toStdString());
    }
    DropFromList(name);
    SaveListFile(ListFilePath(), Dateiliste_, listEncoding_);
    NextWallpaper();
}

void Carousel::DropFromList(const QString& name) {
    StringList kept(Dateiliste_.IsSorted());
    {
        ListUpdate update(kept);
        for (int i = 0; i < Dateiliste_.Count(); ++i) {
            const QString entry = Dateiliste_.At(i);
            if (entry != name)
                kept.Add(entry);
            else if (i <= Num_)
                --Num_;  // the next in order stays the one after the dropped entry
        }
    }
    Dateiliste_ = std::move(kept);
}
