#include "app/SettingsWindow.h"

#include "app/SettingsControls.h"
#include "app/SettingsGeneralSection.h"
#include "app/SettingsHotkeySection.h"
#include "app/SettingsUpdatesSection.h"
#include "settings/PreferenceKeys.h"
#include "ui/RoleLook.h"
#include "ui/Theme.h"
#include "ui/WindowFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace cv {

namespace {

struct ThemeRow {
    ThemeChoice choice;
    const char* text;
    const char* tag;  // the stored value
};

constexpr ThemeRow themeRows[] = {
    {ThemeChoice::system, "System", "system"},
    {ThemeChoice::light, "Light", "light"},
    {ThemeChoice::dark, "Dark", "dark"},
};

// The warning sign of the desktop's icon theme at the message box's icon size, sharp on the box's screen;
// none where the theme has none (the style's own is a pixmap of another age).
QPixmap warningSign(const QWidget& box) {
    const QIcon icon = QIcon::fromTheme(QStringLiteral("dialog-warning"));
    if (icon.isNull()) {
        return {};
    }
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    return icon.pixmap(QSize(size, size), box.devicePixelRatioF());
}

// How the build is updated, for a build that does not update itself.
QString updateMethodText(UpdateMethod method) {
    return method == UpdateMethod::packageManager
               ? QStringLiteral("Cindervault is updated by your system's package manager (apt).")
               : QStringLiteral("This build does not check for updates.");
}

// A button whose action cannot be undone: its label in the failure red, readable on the button.
void showAsDestructive(QPushButton& button) {
    keepRoleLook(button, {std::nullopt, ColorRole::Failure, QPalette::ButtonText, QPalette::Button});
}

}  // namespace

SettingsWindow::SettingsWindow(SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , generalSection_(new SettingsGeneralSection(services_.preferences, services_.notifications,
                                                 services_.loginItem, services_.trayAvailable))
    , hotkeySection_(new SettingsHotkeySection(services_.preferences, services_.notifications,
                                               services_.hotkeyService, services_.desktopShortcut,
                                               services_.activation)) {
    setWindowTitle(QStringLiteral("Cindervault Settings"));

    // As tall as the sections are at the window's width; they scroll only where the screen is shorter.
    content_ = new QWidget;
    auto* sections = new QVBoxLayout(content_);
    sections->addWidget(generalSection_);
    sections->addWidget(hotkeySection_);
    sections->addWidget(makeAppearanceSection());
    sections->addWidget(makePrivacySection());
    sections->addWidget(makeUpdatesSection());
    sections->addWidget(makeDataSection());
    sections->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // Rows that come and go (the custom shortcut's, a warning) ask the sections for a new layout.
    content_->installEventFilter(this);
    fitToContent();
    centreOnPrimaryScreen(*this);

    connect(generalSection_, &SettingsGeneralSection::quitRequested, this, &SettingsWindow::quitRequested);
    connect(hotkeySection_, &SettingsHotkeySection::openAccessibilitySettingsRequested, this,
            &SettingsWindow::openAccessibilitySettingsRequested);
}

SettingsWindow::~SettingsWindow() = default;

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        fitToContent();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::fitToContent() {
    // Measured at the width a vertical scroll bar leaves: a text that wraps once more only there would make
    // the bar appear once and then stay, the narrower column no longer fitting the window.
    const int besideScrollBar =
        contentWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(besideScrollBar)
                                                     : content_->minimumSizeHint().height();
    setFixedSize(contentWidth, qMin(tallestWindowHeight(), height));
}

QWidget* SettingsWindow::makeAppearanceSection() {
    auto* section = new QGroupBox(QStringLiteral("Appearance"));
    auto* layout = new QHBoxLayout(section);
    layout->addWidget(new QLabel(QStringLiteral("Theme"), section));
    layout->addStretch(1);
    themePicker_ = new QButtonGroup(section);
    for (int id = 0; id < int(std::size(themeRows)); ++id) {
        auto* button = new QRadioButton(QString::fromUtf8(themeRows[id].text), section);
        themePicker_->addButton(button, id);
        layout->addWidget(button);
    }
    showStoredTheme();
    // idClicked comes from the user only.
    connect(themePicker_, &QButtonGroup::idClicked, this, &SettingsWindow::pickTheme);
    themeWatch_ = std::make_unique<KeyWatch>(services_.preferences, PreferenceKeys::appearance,
                                             [this] { showStoredTheme(); });
    return section;
}

void SettingsWindow::showStoredTheme() {
    const ThemeChoice choice = themeChoiceFromStored(services_.preferences.appearance());
    for (int id = 0; id < int(std::size(themeRows)); ++id) {
        if (themeRows[id].choice == choice) {
            themePicker_->button(id)->setChecked(true);
        }
    }
}

void SettingsWindow::pickTheme(int id) {
    services_.preferences.writeObject(PreferenceKeys::appearance, QString::fromLatin1(themeRows[id].tag));
    Theme::apply(themeRows[id].choice);
}

QWidget* SettingsWindow::makePrivacySection() {
    auto* section = new QGroupBox(QStringLiteral("Privacy"));
    auto* layout = new QVBoxLayout(section);
    analyticsToggle_ =
        new BoundCheckBox(QStringLiteral("Share anonymous usage data"), services_.preferences,
                          PreferenceKeys::analyticsEnabled, &Preferences::analyticsEnabled, section);
    connect(analyticsToggle_, &BoundCheckBox::userToggled, this,
            [this](bool enabled) { Q_EMIT services_.notifications.analyticsOptInChanged(enabled); });
    layout->addWidget(analyticsToggle_);
    layout->addWidget(makeCaption(
        QStringLiteral(
            "Off by default. When enabled, Cindervault sends anonymous usage events and crash reports "
            "to help improve the app. No personal data, no query text, no menu contents — ever. You "
            "can disable this at any time."),
        section));
    if (services_.privacyPolicyUrl.isEmpty()) {
        return section;  // no address was built in: no link that could open nothing
    }

    privacyPolicyLink_ = new QPushButton(QStringLiteral("Read our privacy policy"), section);
    privacyPolicyLink_->setFlat(true);
    privacyPolicyLink_->setCursor(Qt::PointingHandCursor);
    keepRoleLook(*privacyPolicyLink_, {TextRole::Caption, ColorRole::Link, QPalette::ButtonText});
    connect(privacyPolicyLink_, &QPushButton::clicked, this, [this] {
        if (services_.openUrl) {
            services_.openUrl(services_.privacyPolicyUrl);
        }
    });
    layout->addWidget(privacyPolicyLink_, 0, Qt::AlignLeft);
    return section;
}

QWidget* SettingsWindow::makeUpdatesSection() {
    auto* section = new QGroupBox(QStringLiteral("Updates"));
    auto* layout = new QVBoxLayout(section);
    if (!services_.updateCheck || !services_.selfUpdater) {
        // Nothing here checks for updates: the section says what updates the program, with no control that
        // would do nothing.
        updateMethodNote_ = makeCaption(updateMethodText(services_.updateMethod), section);
        layout->addWidget(updateMethodNote_);
        return section;
    }
    autoUpdateToggle_ =
        new BoundCheckBox(QStringLiteral("Automatically check for updates"), services_.preferences,
                          PreferenceKeys::autoUpdateCheck, &Preferences::autoUpdateCheck, section);
    layout->addWidget(autoUpdateToggle_);
    updatesSection_ = new SettingsUpdatesSection(*services_.updateCheck, *services_.selfUpdater, section);
    layout->addWidget(updatesSection_);
    return section;
}

QWidget* SettingsWindow::makeDataSection() {
    auto* section = new QGroupBox(QStringLiteral("Data"));
    auto* layout = new QVBoxLayout(section);
    resetButton_ = new QPushButton(QStringLiteral("Reset Usage History"), section);
    showAsDestructive(*resetButton_);
    connect(resetButton_, &QPushButton::clicked, this, &SettingsWindow::confirmReset);
    layout->addWidget(resetButton_, 0, Qt::AlignLeft);
    return section;
}

void SettingsWindow::confirmReset() {
    if (resetConfirmation_) {
        return;
    }
    // Window-modal and not waited for: the answer arrives with the box's finished signal.
    auto* box = new QMessageBox(this);
    box->setWindowTitle(windowTitle());
    box->setIconPixmap(warningSign(*box));
    box->setText(QStringLiteral("Reset all usage history?"));
    box->setInformativeText(
        QStringLiteral("Search results will no longer be ranked by how often you have used each item. This "
                       "cannot be undone."));
    // Qt wraps the explanation to a narrow column; it reads better in two lines.
    if (auto* explanation = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        explanation->setMinimumWidth(explanation->fontMetrics().averageCharWidth() * 56);
    }
    // Buttons of text alone (a standard Cancel takes the style's icon), the safe one the default: Return and
    // Escape both keep the history. The destructive one says so in red.
    QPushButton* reset = box->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    showAsDestructive(*reset);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, reset] {
        if (box->clickedButton() == reset) {
            services_.usage.resetUsage();
        }
    });
    resetConfirmation_ = box;
    box->open();
}

void SettingsWindow::trayAvailabilityChanged() {
    generalSection_->showQuitRow();
}

}  // namespace cv
