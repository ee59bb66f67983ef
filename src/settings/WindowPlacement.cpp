// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowPlacement.h"

#include "settings/IniDocument.h"

namespace {

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

}  // namespace

WindowPlacement ReadWindowPlacement(const IniDocument& doc, const QString& section,
                                    const WindowPlacement& fallback) {
    return {doc.ReadInteger(section, kWidth, fallback.width),
            doc.ReadInteger(section, kHeight, fallback.height),
            doc.ReadInteger(section, kLeft, fallback.left),
            doc.ReadInteger(section, kTop, fallback.top)};
}

void WriteWindowPlacement(IniDocument& doc, const QString& section,
                          const WindowPlacement& placement) {
    doc.WriteInteger(section, kWidth, placement.width);
    doc.WriteInteger(section, kHeight, placement.height);
    doc.WriteInteger(section, kLeft, placement.left);
    doc.WriteInteger(section, kTop, placement.top);
}
