// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "carousel/CarouselOptions.h"

class ColourButton;
class FolderPathEdit;
class NumericEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class RadioGroup;
class TrayProgram;

// The settings window: it shows the core's options in its controls and forwards every
// command to the program and its core. Built when it is first shown; while it exists its
// controls are the options the core works with.
class Thintergrundbildeinstellungen : public QWidget {
    Q_OBJECT
  public:
    explicit Thintergrundbildeinstellungen(TrayProgram& program);
    ~Thintergrundbildeinstellungen() override;

    // Handlers, each reachable through its control.
    void Test_Changewallpaper();
    void Optionenclick();
    void Minutenexit();
    void ZeitakttimerTimer();
    void Zeigen1Click();
    void Okbutclick();
    void RescanbutClick();

    // Puts the focus on the run-mode group, at its chosen item or its first.
    void FocusRunModes();

    // The options as the controls show them, with the window's placement.
    CarouselOptions OptionsFromControls() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void SetTabOrder();
    // The tray's menu, also as the window's context menu.
    void SetUpWindowMenu();
    void ShowOptions(const CarouselOptions& options);
    void EnableForRunMode();
    void MarkFocusAsFromTheKeyboard();
    // The colour button's name for screen readers says the colour it shows.
    void NameColourButton();
    void Guarded(void (Thintergrundbildeinstellungen::*handler)());

    TrayProgram& program_;

    RadioGroup* Optionen = nullptr;
    RadioGroup* Bildoptionen = nullptr;
    RadioGroup* Strecken = nullptr;
    QCheckBox* Usedateiliste = nullptr;
    FolderPathEdit* verzeichnis = nullptr;
    QLineEdit* filter = nullptr;
    NumericEdit* Minuten = nullptr;
    QCheckBox* Quietmode = nullptr;
    QCheckBox* Sequentiell = nullptr;
    QCheckBox* Sortieren = nullptr;
    QCheckBox* EigenesBildJeBildschirm = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* filterLabel = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* testbut = nullptr;
    ColourButton* Hintergrundbut = nullptr;
    QPushButton* okbut = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* rescanbut = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* Zeitakttimer = nullptr;
    // Set when the minutes edit loses the focus to another control of the window, not
    // merely because the window was deactivated or hidden.
    bool minutesLeftForControl_ = false;
    // Whether the option has been on since the settings file was made: only then is the
    // unchecked box written as well.
    bool pictureForEachMonitorEverOn_ = false;
    bool markRunModesOnActivation_ = false;
};
