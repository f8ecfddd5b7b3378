#include "app/SettingsHotkeySection.h"

#include "app/DesktopShortcutRow.h"
#include "app/LinuxTexts.h"
#include "app/PanelOpeningTexts.h"
#include "app/SettingsControls.h"
#include "settings/PreferenceKeys.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv {

namespace {

struct ModeRow {
    HotkeyMode mode;
    const char* macText;
    bool namesMacKeys = true;  // shown in the platform's form
};

// In the order of HotkeyMode's cases.
constexpr ModeRow modeRows[] = {
    {HotkeyMode::doubleTapCommand, "Double-tap ⌘ Command"},
    {HotkeyMode::doubleTapOption, "Double-tap ⌥ Option"},
    {HotkeyMode::customShortcut, "Custom shortcut", false},
};

// How the panel opens, as far as this section shows it: the activation's answer, or without one an X11
// session's gesture alone.
PanelOpening openingOf(const HotkeyService& hotkey, const PanelActivation* activation) {
    if (activation) {
        return activation->current();
    }
    PanelOpening opening;
    opening.gestureInactive = !hotkey.isActive();
    opening.watchNeedsPermission = hotkey.watchNeedsPermission();
    opening.doctorCommand = SessionKind{}.doctorCommand;
    return opening;
}

}  // namespace

SettingsHotkeySection::SettingsHotkeySection(Preferences& preferences, SettingsNotifications& notifications,
                                             HotkeyService& hotkey, DesktopKeyBinding* desktopShortcut,
                                             PanelActivation* activation, QWidget* parent)
    : QGroupBox(QStringLiteral("Hotkey"), parent)
    , preferences_(preferences)
    , notifications_(notifications)
    , hotkey_(hotkey)
    , activation_(activation)
    , recordedShortcut_(CustomShortcut::load(preferences))
    , secureInputWarning_(new SettingsWarning(
          QStringLiteral("changes-prevent"), QStringLiteral("Shortcut blocked by Secure Input"),
          platformText(QStringLiteral(
              "Another app has Secure Input turned on. macOS then hides every keypress from other apps, so "
              "no "
              "custom shortcut can fire — this is not something Cindervault can work around. It usually "
              "clears when you close the password field that started it, or quit the app holding it. "
              "Double-tap activation is unaffected and works right now.")),
          platformText(QStringLiteral("Switch to Double-tap ⌘ Command")), this))
    , sessionNote_(makeCaption(QString(), this))
    , modePicker_(new QComboBox(this))
    , shortcutRow_(new QWidget(this))
    , recorderSlot_(new QHBoxLayout)
    , modeWatch_(
          std::make_unique<KeyWatch>(preferences, PreferenceKeys::hotkeyMode, [this] { showState(); })) {
    // What the key source needs does not change while the program runs: the warning's words are fixed here.
    const PanelOpening opening = openingOf(hotkey_, activation_);
    const InactiveHotkeyWarning inactive = inactiveHotkeyWarning(opening);
    hotkeyInactiveWarning_ =
        new SettingsWarning(QStringLiteral("dialog-warning"), QStringLiteral("Hotkey inactive"),
                            inactive.text, inactive.button, this);
    for (const ModeRow& row : modeRows) {
        const QString text = QString::fromUtf8(row.macText);
        modePicker_->addItem(row.namesMacKeys ? platformText(text) : text, rawValue(row.mode));
    }

    auto* shortcutLayout = new QHBoxLayout(shortcutRow_);
    shortcutLayout->setContentsMargins(0, 0, 0, 0);
    shortcutLayout->addWidget(new QLabel(QStringLiteral("Shortcut:"), shortcutRow_));
    shortcutLayout->addStretch(1);
    recorderSlot_->setContentsMargins(0, 0, 0, 0);
    shortcutLayout->addLayout(recorderSlot_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(secureInputWarning_);
    layout->addWidget(hotkeyInactiveWarning_);
    layout->addWidget(sessionNote_);
    auto* pickerRow = new QFormLayout;
    pickerRow->addRow(QStringLiteral("Activation method"), modePicker_);
    layout->addLayout(pickerRow);
    layout->addWidget(shortcutRow_);
    if (desktopShortcut && desktopShortcut->isAvailable()) {
        desktopShortcutRow_ = new DesktopShortcutRow(*desktopShortcut, this);
        layout->addWidget(desktopShortcutRow_);
        if (activation_) {
            connect(desktopShortcutRow_, &DesktopShortcutRow::keyChanged, activation_,
                    &PanelActivation::refresh);
        }
    }
    if (activation_) {
        connect(activation_, &PanelActivation::changed, this, &SettingsHotkeySection::showState);
    }

    // activated comes from the user only, also for the row already shown.
    connect(modePicker_, &QComboBox::activated, this, [this](int index) { pickMode(modeRows[index].mode); });
    connect(secureInputWarning_, &SettingsWarning::buttonClicked, this,
            [this] { pickMode(HotkeyMode::doubleTapCommand); });
    connect(hotkeyInactiveWarning_, &SettingsWarning::buttonClicked, this,
            [this, action = inactive.action, command = opening.doctorCommand] {
                if (action == InactiveHotkeyWarning::Action::accessibilitySettings) {
                    Q_EMIT openAccessibilitySettingsRequested();
                    return;
                }
                QGuiApplication::clipboard()->setText(command);
                hotkeyInactiveWarning_->button()->setText(QStringLiteral("Copied"));
            });
    connect(&hotkey_, &HotkeyService::isActiveChanged, this, &SettingsHotkeySection::showState);
    connect(&hotkey_, &HotkeyService::isSecureInputActiveChanged, this, &SettingsHotkeySection::showState);
    showState();
}

SettingsHotkeySection::~SettingsHotkeySection() = default;

HotkeyMode SettingsHotkeySection::shownMode() const {
    return hotkeyModeFromStored(preferences_.readString(PreferenceKeys::hotkeyMode));
}

void SettingsHotkeySection::setShortcutRecorder(QWidget* recorder) {
    while (QLayoutItem* item = recorderSlot_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (recorder) {
        recorder->setParent(shortcutRow_);
        recorderSlot_->addWidget(recorder);
        recorder->show();
    }
}

void SettingsHotkeySection::setRecordedShortcut(std::optional<CustomShortcut> shortcut) {
    if (!shortcut || shortcut == recordedShortcut_) {
        return;
    }
    recordedShortcut_ = shortcut;
    shortcut->save(preferences_);
    Q_EMIT notifications_.customShortcutChanged();
}

void SettingsHotkeySection::pickMode(HotkeyMode mode) {
    if (mode == shownMode()) {
        return;
    }
    preferences_.writeObject(PreferenceKeys::hotkeyMode, rawValue(mode));
    showState();
    Q_EMIT notifications_.hotkeyModeChanged();
}

void SettingsHotkeySection::showState() {
    const HotkeyMode mode = shownMode();
    modePicker_->setCurrentIndex(modePicker_->findData(rawValue(mode)));
    const bool custom = mode == HotkeyMode::customShortcut;
    secureInputWarning_->setVisible(hotkey_.isActive() && hotkey_.isSecureInputActive() && custom);
    const PanelOpening opening = openingOf(hotkey_, activation_);
    hotkeyInactiveWarning_->setVisible(opening.gestureInactive);
    const std::optional<QString> note = settingsSessionNote(opening);
    sessionNote_->setText(note.value_or(QString()));
    sessionNote_->setVisible(note.has_value());
    shortcutRow_->setVisible(custom);
}

}  // namespace cv
