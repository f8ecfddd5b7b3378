#include "app/OnboardingView.h"

#include "app/LinuxTexts.h"
#include "app/SymbolLabel.h"
#include "ui/Announcer.h"
#include "ui/Labels.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace cv {

namespace {

constexpr int padding = 32;
constexpr int spacing = 24;
constexpr int blockSpacing = 12;
constexpr int symbolSize = 48;

// Lays `items` out in `block` from the top, 12 apart: wrapping texts take the width, the rest is centred.
void stackBlock(QWidget* block, std::initializer_list<QWidget*> items) {
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(blockSpacing);
    for (QWidget* item : items) {
        column->addWidget(item, 0, qobject_cast<QLabel*>(item) ? Qt::Alignment() : Qt::AlignHCenter);
    }
    column->addStretch(1);
}

}  // namespace

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent)
    , symbol_(new QLabel(this))
    , title_(centredLabel(QStringLiteral("Welcome to Cindervault"), this))
    , intro_(
          centredLabel(platformText(QStringLiteral("Search and execute any menu item in the active app "
                                                   "instantly.\nJust double-tap ⌘ Command to get started.")),
                       this))
    , noTrayNote_(centredLabel(QStringLiteral("Your desktop shows no tray, so Cindervault has no icon there. "
                                              "To open its settings, start Cindervault again."),
                               this))
    , divider_(new QWidget(this))
    , states_(new QStackedWidget(this))
    , completeButton_(new QPushButton(this)) {
    announcer_ = new Announcer(this);
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);
    symbol_->setAlignment(Qt::AlignCenter);
    states_->addWidget(makeRequiredBlock());
    states_->addWidget(makeGrantedBlock());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(intro_);
    column->addWidget(noTrayNote_);
    column->addWidget(divider_);
    column->addWidget(states_);
    column->addStretch(1);
    column->addWidget(completeButton_, 0, Qt::AlignHCenter);

    connect(completeButton_, &QPushButton::clicked, this, &OnboardingView::completeClicked);
    noTrayNote_->hide();
    applyLook();
    showState();
}

QWidget* OnboardingView::makeRequiredBlock() {
    auto* block = new QWidget(states_);
    requiredLabel_ = new SymbolLabel(
        Symbol::LockShield, platformText(QStringLiteral("Accessibility permission required")), block);
    requiredCaption_ = centredLabel(
        platformText(
            QStringLiteral("Cindervault needs Accessibility access to read menu items from other apps.")),
        block);
    requestButton_ = new QPushButton(platformText(QStringLiteral("Open System Settings")), block);
    requiredNote_ = makeNote(block);

    stackBlock(block, {requiredLabel_, requiredCaption_, requestButton_, requiredNote_});
    connect(requestButton_, &QPushButton::clicked, this, &OnboardingView::permissionRequestClicked);
    return block;
}

QWidget* OnboardingView::makeGrantedBlock() {
    auto* block = new QWidget(states_);
    grantedLabel_ = new SymbolLabel(Symbol::CheckmarkCircleFill,
                                    platformText(QStringLiteral("Accessibility permission granted!")), block);
    grantedNote_ = makeNote(block);

    stackBlock(block, {grantedLabel_, grantedNote_});
    return block;
}

QLabel* OnboardingView::makeNote(QWidget* parent) {
    QLabel* note = centredLabel(accessibilityRestartNote(), parent);
    if (note->text().isEmpty()) {
        note->hide();
    }
    return note;
}

void OnboardingView::setHasPermission(bool granted) {
    if (granted != hasPermission_) {
        hasPermission_ = granted;
        showState();
        // The window switches by itself: a screen reader is told what it now says.
        announcer_->announce(granted ? grantedLabel_->text() : requiredLabel_->text());
    }
}

void OnboardingView::setRestartNoteWhenGranted(bool shown) {
    restartNoteWhenGranted_ = shown;
    showState();
}

void OnboardingView::showState() {
    states_->setCurrentIndex(hasPermission_ ? 1 : 0);
    grantedNote_->setVisible(restartNoteWhenGranted_ && !grantedNote_->text().isEmpty());
    completeButton_->setText(hasPermission_ ? QStringLiteral("Get Started")
                                            : platformText(QStringLiteral("Continue Without Permission")));
}

void OnboardingView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        applyLook();
    }
}

void OnboardingView::setIntroduction(const QString& text) {
    intro_->setText(text);
}

void OnboardingView::setSetUpRow(QWidget* row) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(intro_) + 1, row);
}

void OnboardingView::setNoTrayNoteShown(bool shown) {
    noTrayNote_->setVisible(shown);
}

void OnboardingView::applyLook() {
    const QFont base = font();
    const QPalette colors = palette();
    const QColor secondary = roleColor(ColorRole::Secondary, colors);

    const QColor symbolColor = withContrast(roleColor(ColorRole::Accent, colors),
                                            colors.color(QPalette::Window), indicatorContrast + 0.5);
    symbol_->setPixmap(
        symbolPixmap(Symbol::TextMagnifyingGlass, symbolSize, symbolColor, devicePixelRatioF()));
    QFont titleFont = roleFont(TextRole::Title, base);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    setLabelLook(*intro_, roleFont(TextRole::Body, base), secondary);

    const QFont headline = roleFont(TextRole::Headline, base);
    grantedLabel_->setLook(headline, roleColor(ColorRole::Success, colors));
    requiredLabel_->setLook(headline, roleColor(ColorRole::Primary, colors));
    for (QLabel* caption : {noTrayNote_, requiredCaption_, requiredNote_, grantedNote_}) {
        setLabelLook(*caption, roleFont(TextRole::Caption, base), secondary);
    }

    QPalette line;
    line.setColor(QPalette::Window, roleColor(ColorRole::Separator, colors));
    divider_->setPalette(line);

    // The prominent style: filled with the accent colour, in the theme's text colour for selections. A style
    // sheet, because styles such as Fusion wash a button's palette colour out.
    const QColor label = colors.color(QPalette::HighlightedText);
    const QColor accent = withContrast(roleColor(ColorRole::Accent, colors), label, normalTextContrast + 0.5);
    requestButton_->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
            " padding: 4px 14px; }"
            "QPushButton:hover { background-color: %4; }"
            "QPushButton:pressed { background-color: %3; }")
            .arg(accent.name(), label.name(), accent.darker(125).name(),
                 accent.darker(110).name()));  // hover darkens: lighter, the label would fade
}

}  // namespace cv
