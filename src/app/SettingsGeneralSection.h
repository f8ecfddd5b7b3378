#pragma once

#include "platform/LoginItem.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"

#include <QGroupBox>

#include <functional>

class QLabel;
class QPushButton;

namespace cv {

class BoundCheckBox;
class KeyWatch;
class LoginItemCheckBox;

// "General": launch at login, hiding the tray icon, and the way to quit while the tray cannot be reached.
class SettingsGeneralSection : public QGroupBox {
    Q_OBJECT
public:
    // `trayAvailable`: whether the desktop shows a tray; without one the quit row stays shown.
    SettingsGeneralSection(Preferences& preferences, SettingsNotifications& notifications,
                           LoginItem& loginItem, std::function<bool()> trayAvailable,
                           QWidget* parent = nullptr);
    ~SettingsGeneralSection() override;

    LoginItemCheckBox* launchAtLogin() const { return launchAtLogin_; }
    // Why the last change of launchAtLogin failed; hidden until one does, and again after one that works.
    QLabel* loginItemNote() const { return loginItemNote_; }
    BoundCheckBox* hideTrayIcon() const { return hideTrayIcon_; }
    QLabel* reopenNote() const { return reopenNote_; }
    QPushButton* quitButton() const { return quitButton_; }
    QLabel* noTrayNote() const { return noTrayNote_; }

    // Shows the quit row and its note while the tray icon is hidden or the desktop has no tray.
    void showQuitRow();

Q_SIGNALS:
    void quitRequested();

private:
    Preferences& preferences_;
    SettingsNotifications& notifications_;
    std::function<bool()> trayAvailable_;
    LoginItemCheckBox* launchAtLogin_;
    QLabel* loginItemNote_;
    BoundCheckBox* hideTrayIcon_;
    QLabel* noTrayNote_;
    QLabel* reopenNote_;
    QPushButton* quitButton_;
    std::unique_ptr<KeyWatch> hideWatch_;
};

}  // namespace cv
