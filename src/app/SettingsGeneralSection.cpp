#include "app/SettingsGeneralSection.h"

#include "app/LinuxTexts.h"
#include "app/LoginItemCheckBox.h"
#include "app/SettingsControls.h"
#include "settings/PreferenceKeys.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv {

SettingsGeneralSection::SettingsGeneralSection(Preferences& preferences, SettingsNotifications& notifications,
                                               LoginItem& loginItem, std::function<bool()> trayAvailable,
                                               QWidget* parent)
    : QGroupBox(QStringLiteral("General"), parent)
    , preferences_(preferences)
    , notifications_(notifications)
    , trayAvailable_(std::move(trayAvailable))
    , launchAtLogin_(new LoginItemCheckBox(preferences, loginItem, this))
    , loginItemNote_(makeCaption(QString(), this))
    , hideTrayIcon_(new BoundCheckBox(platformText(QStringLiteral("Hide menu bar icon")), preferences,
                                      PreferenceKeys::hideMenuBarIcon, &Preferences::hideMenuBarIcon, this))
    , noTrayNote_(
          makeCaption(QStringLiteral("Your desktop shows no tray, so Cindervault has no icon there."), this))
    , reopenNote_(makeCaption(platformText(QStringLiteral(
                                  "Your hotkey still works. To reopen this window, launch Cindervault again "
                                  "from Finder, Spotlight, or Launchpad.")),
                              this))
    , quitButton_(new QPushButton(QStringLiteral("Quit Cindervault"), this))
    , hideWatch_(std::make_unique<KeyWatch>(preferences, PreferenceKeys::hideMenuBarIcon,
                                            [this] { showQuitRow(); })) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(launchAtLogin_);
    layout->addWidget(loginItemNote_);
    layout->addWidget(hideTrayIcon_);
    layout->addWidget(noTrayNote_);
    layout->addWidget(reopenNote_);
    layout->addWidget(quitButton_, 0, Qt::AlignLeft);

    loginItemNote_->hide();
    connect(launchAtLogin_, &LoginItemCheckBox::changeMade, loginItemNote_, &QLabel::hide);
    connect(launchAtLogin_, &LoginItemCheckBox::changeFailed, this, [this](const QString& description) {
        loginItemNote_->setText(QStringLiteral("Could not change the login item: %1").arg(description));
        loginItemNote_->show();
    });
    connect(hideTrayIcon_, &BoundCheckBox::userToggled, this, [this] {
        Q_EMIT notifications_.menuBarIconVisibilityChanged();
        showQuitRow();
    });
    connect(quitButton_, &QPushButton::clicked, this, &SettingsGeneralSection::quitRequested);
    showQuitRow();
}

SettingsGeneralSection::~SettingsGeneralSection() = default;

void SettingsGeneralSection::showQuitRow() {
    const bool noTray = trayAvailable_ && !trayAvailable_();
    const bool shown = preferences_.hideMenuBarIcon() || noTray;
    noTrayNote_->setVisible(noTray);
    reopenNote_->setVisible(shown);
    quitButton_->setVisible(shown);
}

}  // namespace cv
