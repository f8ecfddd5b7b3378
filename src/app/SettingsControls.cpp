#include "app/SettingsControls.h"

#include "ui/RoleLook.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cv {

KeyWatch::KeyWatch(Preferences& preferences, QLatin1StringView key, std::function<void()> handler)
    : connection_(preferences.onChange([key, handler = std::move(handler)](const QStringList& keys) {
        if (keys.contains(key)) {
            handler();
        }
    })) {}

KeyWatch::~KeyWatch() {
    QObject::disconnect(connection_);
}

BoundCheckBox::BoundCheckBox(const QString& text, Preferences& preferences, QLatin1StringView key,
                             std::function<bool(const Preferences&)> read, QWidget* parent)
    : QCheckBox(text, parent)
    , preferences_(preferences)
    , key_(key)
    , read_(std::move(read))
    , watch_(preferences, key, [this] { showStored(); }) {
    showStored();
    // clicked comes from the user only (mouse or keyboard), never from showing a stored value.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        preferences_.writeBool(key_, checked);
        Q_EMIT userToggled(checked);
    });
}

void BoundCheckBox::showStored() {
    setChecked(read_(preferences_));
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    keepRoleLook(*label, {TextRole::Caption, ColorRole::Secondary});
    return label;
}

SettingsWarning::SettingsWarning(const QString& iconName, const QString& title, const QString& text,
                                 const QString& button, QWidget* parent)
    : QWidget(parent), button_(new QPushButton(button, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    auto* icon = new QLabel(this);
    auto* titleLabel = new QLabel(title, this);
    QFont titleFont = roleFont(TextRole::Callout, titleLabel->font());
    titleFont.setWeight(QFont::Medium);
    titleLabel->setFont(titleFont);
    keepRoleLook(*titleLabel, {std::nullopt, ColorRole::Warning});
    const int iconSize = QFontMetrics(titleFont).height();
    icon->setPixmap(QIcon::fromTheme(iconName, style()->standardIcon(QStyle::SP_MessageBoxWarning))
                        .pixmap(iconSize, iconSize));
    titleRow->addWidget(icon);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);

    layout->addWidget(makeCaption(text, this));
    layout->addWidget(button_, 0, Qt::AlignLeft);
    connect(button_, &QPushButton::clicked, this, &SettingsWarning::buttonClicked);
}

}  // namespace cv
