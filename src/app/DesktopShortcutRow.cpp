#include "app/DesktopShortcutRow.h"

#include "app/SettingsControls.h"
#include "ui/StateRefresh.h"
#include "util/Logging.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv {

DesktopShortcutRow::DesktopShortcutRow(DesktopKeyBinding& binding, QWidget* parent)
    : QWidget(parent)
    , binding_(binding)
    , state_(new QLabel(this))
    , button_(new QPushButton(this))
    , failure_(makeCaption(QString(), this)) {
    state_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(state_, 1);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(failure_);
    failure_->hide();
    connect(button_, &QPushButton::clicked, this, &DesktopShortcutRow::change);
    showState();
    refreshWhenShownOrActivated(*this, [this] { showState(); });
}

void DesktopShortcutRow::showState() {
    const std::optional<QString> key = binding_.boundKeyText();
    const bool changed = key != shownKey_;
    shownKey_ = key;
    if (key) {
        state_->setText(QStringLiteral("%1 opens the panel (a GNOME keyboard shortcut).").arg(*key));
        button_->setText(QStringLiteral("Remove Shortcut"));
    } else {
        state_->setText(QStringLiteral("No GNOME keyboard shortcut opens the panel."));
        button_->setText(QStringLiteral("Set Up %1").arg(binding_.defaultKeyText()));
    }
    if (changed) {
        Q_EMIT keyChanged();
    }
}

void DesktopShortcutRow::change() {
    const std::optional<KeyBindingFailure> failure =
        binding_.boundKeyText() ? binding_.unbind() : binding_.bindDefault();
    showState();
    failure_->setVisible(failure.has_value());
    if (failure) {
        qCWarning(lcHotkey).noquote() << "Desktop shortcut:" << failure->description;
        failure_->setText(failure->description);
    }
}

}  // namespace cv
