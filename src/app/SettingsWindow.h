#pragma once

#include "hotkey/HotkeyService.h"
#include "hotkey/PanelActivation.h"
#include "platform/DesktopKeyBinding.h"
#include "platform/LoginItem.h"
#include "search/UsageTracker.h"
#include "settings/Preferences.h"
#include "settings/SettingsNotifications.h"
#include "update/SelfUpdater.h"
#include "update/UpdateCheckBuildSettings.h"
#include "update/UpdateCheckService.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace cv {

class BoundCheckBox;
class KeyWatch;
class SettingsGeneralSection;
class SettingsHotkeySection;
class SettingsUpdatesSection;

// What the settings window reads, writes and asks.
struct SettingsServices {
    Preferences& preferences;
    SettingsNotifications& notifications;
    HotkeyService& hotkeyService;
    UsageTracker& usage;
    LoginItem& loginItem;
    std::function<void(const QUrl&)> openUrl;  // in the default browser
    QUrl privacyPolicyUrl;                     // https://<maker's site>/apps/cindervault/privacy/, or no link
    std::function<bool()> trayAvailable;       // false: the quit row shows whatever the hide toggle says
    // With both, the Updates section holds the automatic-check toggle, "Check Now" and the install row;
    // without them, it says how this build is updated instead.
    UpdateCheckService* updateCheck = nullptr;
    SelfUpdater* selfUpdater = nullptr;
    UpdateMethod updateMethod = UpdateMethod::none;
    DesktopKeyBinding* desktopShortcut =
        nullptr;                            // the desktop's own shortcut for the panel, where it keeps one
    PanelActivation* activation = nullptr;  // how the panel opens in this session; none: by the gesture
};

// The settings window, titled "Cindervault Settings", 440 wide and as tall as its content: the sections
// General, Hotkey, Appearance, Privacy, Updates and Data. Each bound control shows the stored value (or the
// key's default), follows the store while the window is open, and on a change by the user writes the store
// first and posts its notification second. A new window starts its own state afresh. Main thread.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 440;

    explicit SettingsWindow(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The shortcut recorder for the custom shortcut's row; see SettingsHotkeySection.
    SettingsHotkeySection& hotkeySection() const { return *hotkeySection_; }
    SettingsGeneralSection& generalSection() const { return *generalSection_; }
    // "Check Now" and the install row; none without the update services.
    SettingsUpdatesSection* updatesSection() const { return updatesSection_; }

    QButtonGroup* themePicker() const { return themePicker_; }
    BoundCheckBox* analyticsToggle() const { return analyticsToggle_; }
    // None without a privacy policy address.
    QPushButton* privacyPolicyLink() const { return privacyPolicyLink_; }
    // The toggle, or in its place the sentence on how the build is updated; one of them is none.
    BoundCheckBox* autoUpdateToggle() const { return autoUpdateToggle_; }
    QLabel* updateMethodNote() const { return updateMethodNote_; }
    QPushButton* resetButton() const { return resetButton_; }
    // The open reset confirmation, or none.
    QMessageBox* resetConfirmation() const { return resetConfirmation_; }

    // The desktop's tray came or went: the quit row and its note follow.
    void trayAvailabilityChanged();

Q_SIGNALS:
    void quitRequested();
    void openAccessibilitySettingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToContent();
    QWidget* makeAppearanceSection();
    QWidget* makePrivacySection();
    QWidget* makeUpdatesSection();
    QWidget* makeDataSection();
    void showStoredTheme();
    void pickTheme(int id);
    void confirmReset();

    SettingsServices services_;
    QWidget* content_ = nullptr;
    SettingsGeneralSection* generalSection_;
    SettingsHotkeySection* hotkeySection_;
    QButtonGroup* themePicker_ = nullptr;
    BoundCheckBox* analyticsToggle_ = nullptr;
    QPushButton* privacyPolicyLink_ = nullptr;
    BoundCheckBox* autoUpdateToggle_ = nullptr;
    QLabel* updateMethodNote_ = nullptr;
    SettingsUpdatesSection* updatesSection_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPointer<QMessageBox> resetConfirmation_;
    std::unique_ptr<KeyWatch> themeWatch_;
};

}  // namespace cv
