// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The settings file exactly as the very first save writes it, with the pictures folder it
// found; the core alone and the whole program both write these bytes.
inline QByteArray FirstSaveBytes(const QString& picturesFolder) {
    return "[Hintergrund]\r\nFarbe=0\r\n\r\n"
           "[LastNum]\r\nIndex=0\r\n\r\n"
           "[hintergrundbildeinstellungen]\r\nSektionVorhanden=1\r\nOptionen=-1\r\n"
           "bildoptionen=1\r\nstrecken=1\r\nusedateiliste=1\r\nverzeichnis=" +
           picturesFolder.toUtf8() +
           "\r\nfilter=*.jpg;*.jpeg;*.png\r\nMinuten=0\r\nQuietmode=1\r\nSequentiell=0\r\n"
           "Sortieren=0\r\nMenzeigen2=0\r\nletztesbild1=0\r\n"
           "DateinamedesletztenBildesindieZwischenablage1=0\r\nMenzeigen1=0\r\n"
           "RscanBildervzeichnis1=0\r\nHintergrundfarbesetzen1=0\r\n"
           "VerknpfungInsAutostartmen1=0\r\nHilfe1=0\r\nInfo2=0\r\nBeenden2=0\r\n"
           "Width=372\r\nHeight=504\r\nLeft=0\r\nTop=0\r\n\r\n"
           "[Check]\r\nWroteSuccesful=1\r\n\r\n";
}

}  // namespace testsupport
