#include "app/SettingsUpdatesSection.h"

#include "app/SettingsControls.h"
#include "app/SymbolLabel.h"
#include "ui/Labels.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cv {

namespace {

// A small indeterminate progress indicator followed by `text` in caption size and the secondary colour.
QWidget* makeBusyRow(const QString& text, int spacing, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto* busy = new QProgressBar(row);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 8);
    layout->addWidget(busy);
    layout->addWidget(makeCaption(text, row));
    return row;
}

// A caption in red, cut to `lines` lines.
QLabel* makeFailureText(int lines, QWidget* parent) {
    QLabel* label = makeCaption(QString(), parent);
    label->setTextFormat(Qt::PlainText);  // the message may quote the server
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
    return label;
}

}  // namespace

SettingsUpdatesSection::SettingsUpdatesSection(UpdateCheckService& check, SelfUpdater& updater,
                                               QWidget* parent)
    : QWidget(parent)
    , check_(check)
    , updater_(updater)
    , checkNow_(new QPushButton(QStringLiteral("Check Now"), this))
    , checking_(makeBusyRow(QStringLiteral("Checking…"), 6, this))
    , upToDate_(new SymbolLabel(Symbol::CheckmarkCircleFill, QStringLiteral("Up to date"), this))
    , available_(new SymbolLabel(Symbol::ArrowDownCircleFill, QString(), this))
    , checkFailure_(makeFailureText(2, this))
    , installRow_(new QWidget(this))
    , downloadBlock_(new QWidget(installRow_))
    , downloadProgress_(new QProgressBar(downloadBlock_))
    , downloadLabel_(makeCaption(QString(), downloadBlock_))
    , cancel_(new QPushButton(QStringLiteral("Cancel"), downloadBlock_))
    , installing_(makeBusyRow(QStringLiteral("Installing update…"), 8, installRow_))
    , installBlock_(new QWidget(installRow_))
    , install_(new QPushButton(QStringLiteral("Install Update"), installBlock_))
    , installFailure_(makeFailureText(3, installBlock_)) {
    auto* checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->addWidget(checkNow_);
    checkRow->addStretch(1);
    for (QWidget* status : {checking_, static_cast<QWidget*>(upToDate_), static_cast<QWidget*>(available_),
                            static_cast<QWidget*>(checkFailure_)}) {
        checkRow->addWidget(status);
    }
    checkFailure_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    downloadProgress_->setRange(0, 1000);
    downloadProgress_->setTextVisible(false);
    auto* download = new QVBoxLayout(downloadBlock_);
    download->setContentsMargins(0, 0, 0, 0);
    download->setSpacing(4);
    download->addWidget(downloadProgress_);
    download->addWidget(downloadLabel_);
    download->addWidget(cancel_, 0, Qt::AlignLeft);

    install_->setDefault(true);  // the prominent one
    auto* installBlock = new QVBoxLayout(installBlock_);
    installBlock->setContentsMargins(0, 0, 0, 0);
    installBlock->setSpacing(4);
    installBlock->addWidget(install_, 0, Qt::AlignLeft);
    installBlock->addWidget(installFailure_);

    auto* installRow = new QVBoxLayout(installRow_);
    installRow->setContentsMargins(0, 0, 0, 0);
    installRow->addWidget(downloadBlock_);
    installRow->addWidget(installing_);
    installRow->addWidget(installBlock_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(checkRow);
    layout->addWidget(installRow_);

    connect(checkNow_, &QPushButton::clicked, this, &SettingsUpdatesSection::checkNow);
    connect(cancel_, &QPushButton::clicked, this, [this] { updater_.cancelDownload(); });
    // The button sends no usage event: the tray menu's entry does.
    connect(install_, &QPushButton::clicked, this,
            [this] { updater_.downloadAndInstall(checkState_.url, checkState_.size); });
    connect(&updater_, &SelfUpdater::stateChanged, this, &SettingsUpdatesSection::showState);
    applyLook();
    showState();
}

void SettingsUpdatesSection::checkNow() {
    setCheckState({UpdateCheckState::Kind::Checking, {}, {}, {}});
    // The window may be closed before the answer comes: its outcome is then dropped.
    QPointer<SettingsUpdatesSection> self(this);
    check_.checkForUpdates([self](const UpdateCheckOutcome& outcome) {
        if (!self) {
            return;
        }
        if (const UpdateCheckError* error = outcome.error()) {
            self->setCheckState({UpdateCheckState::Kind::Failed, {}, {}, error->description()});
        } else if (outcome.result()->isNewer) {
            self->setCheckState({UpdateCheckState::Kind::Available,
                                 outcome.result()->latestVersion,
                                 outcome.result()->downloadURL,
                                 {},
                                 outcome.result()->downloadSize});
        } else {
            self->setCheckState({UpdateCheckState::Kind::UpToDate, {}, {}, {}});
        }
    });
}

void SettingsUpdatesSection::setCheckState(UpdateCheckState state) {
    checkState_ = std::move(state);
    showState();
}

void SettingsUpdatesSection::showState() {
    using Kind = UpdateCheckState::Kind;
    const Kind kind = checkState_.kind;
    checkNow_->setEnabled(kind != Kind::Checking);
    checking_->setVisible(kind == Kind::Checking);
    upToDate_->setVisible(kind == Kind::UpToDate);
    available_->setVisible(kind == Kind::Available);
    if (kind == Kind::Available) {
        available_->setText(QStringLiteral("v") + checkState_.version + QStringLiteral(" available"));
    }
    checkFailure_->setVisible(kind == Kind::Failed);
    checkFailure_->setText(checkState_.message);

    installRow_->setVisible(kind == Kind::Available);
    const SelfUpdaterState& updater = updater_.state();
    using UpdaterKind = SelfUpdaterState::Kind;
    downloadBlock_->setVisible(updater.kind() == UpdaterKind::Downloading);
    installing_->setVisible(updater.kind() == UpdaterKind::Installing);
    installBlock_->setVisible(updater.kind() == UpdaterKind::Idle || updater.kind() == UpdaterKind::Failed);
    if (updater.kind() == UpdaterKind::Downloading) {
        const double progress = std::clamp(updater.progress(), 0.0, 1.0);
        downloadProgress_->setValue(int(std::lround(progress * 1000)));
        downloadLabel_->setText(QStringLiteral("Downloading… %1%").arg(int(progress * 100)));
    }
    installFailure_->setVisible(updater.kind() == UpdaterKind::Failed);
    installFailure_->setText(updater.message());
}

void SettingsUpdatesSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        applyLook();
    }
}

void SettingsUpdatesSection::applyLook() {
    const QFont caption = roleFont(TextRole::Caption, font());
    const QPalette colors = palette();
    upToDate_->setLook(caption, roleColor(ColorRole::Success, colors));
    available_->setLook(caption, roleColor(ColorRole::Link, colors));
    for (QLabel* failure : {checkFailure_, installFailure_}) {
        setLabelLook(*failure, caption, roleColor(ColorRole::Failure, colors));
    }
}

}  // namespace cv
