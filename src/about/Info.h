// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QStatusBar;
class QNetworkAccessManager;

// The about dialog with the maker's links and the update command. The caller owns it:
// create it with the settings window as owner, exec() it, then free it (Execute does all).
class Tinfodialog : public QDialog {
    Q_OBJECT

  public:
    explicit Tinfodialog(QWidget* owner);
    ~Tinfodialog() override;

    // Creates the dialog owned by owner, shows it modally and frees it once it has closed.
    static void Execute(QWidget* owner);

    QString Version;
    QString Zipname;  // the archive on the server: the program's name in lower case, ".zip"
    QString Homepage;
    QString Mailadresse;
    qint32 Filelen = 0;  // the length the latest transfer declared, -1 for none

    void Okbutclick();
    void Homepagebutclick();
    void Emailbutclick();
    void SpendenButtonClick();
    void Getnewversionclick();
    void HttpWork(qint64 workCount);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormShow();

    QLabel* versionlabel = nullptr;
    QLabel* datumlabel = nullptr;
    QLabel* copyrightlabel = nullptr;
    QLabel* homepagelabel = nullptr;
    QPushButton* okbut = nullptr;
    QPushButton* getnewversion = nullptr;
    QPushButton* homepagebut = nullptr;
    QPushButton* emailbut = nullptr;
    QPushButton* SpendenButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    QNetworkAccessManager* http = nullptr;
    bool updating = false;
};
