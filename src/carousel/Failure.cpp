// SPDX-License-Identifier: GPL-3.0-or-later
#include "carousel/Failure.h"

#include <QCoreApplication>

#include <exception>

std::optional<QString> FailureOf(const std::function<void()>& work) {
    try {
        work();
        return std::nullopt;
    } catch (const CutShortByTheEnd&) {
        return std::nullopt;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QCoreApplication::translate("Failure", "Unbekannter Fehler");
    }
}
