#include "panel/SearchFieldRow.h"

#include "search/SearchViewModel.h"
#include "ui/Symbol.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace cv {

namespace {

constexpr QMargins rowPadding{16, 12, 16, 12};
constexpr int spacing = 8;

}  // namespace

SearchFieldRow::SearchFieldRow(SearchViewModel& search, QWidget* parent)
    : QWidget(parent)
    , search_(search)
    , glass_(new QLabel(this))
    , field_(new QLineEdit(this))
    , clearButton_(new QToolButton(this)) {
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Search menu items…"));
    QPalette plain = field_->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(plain);

    clearButton_->setObjectName(QStringLiteral("clearButton"));
    clearButton_->setAutoRaise(true);
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setCursor(Qt::ArrowCursor);
    clearButton_->setAccessibleName(QStringLiteral("Clear search"));
    clearButton_->setAccessibleDescription(QStringLiteral("Empties the search field"));
    clearButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowPadding);
    row->setSpacing(spacing);
    row->addWidget(glass_, 0, Qt::AlignVCenter);
    row->addWidget(field_, 1, Qt::AlignVCenter);
    row->addWidget(clearButton_, 0, Qt::AlignVCenter);

    connect(field_, &QLineEdit::textEdited, &search_, &SearchViewModel::setSearchText);
    // Return is taken by the panel's key routing before it reaches the field; what still submits the field
    // (the keypad's Enter) runs the selection the same way.
    connect(field_, &QLineEdit::returnPressed, &search_, &SearchViewModel::executeSelected);
    connect(clearButton_, &QToolButton::clicked, &search_, [this] { search_.setSearchText(QString()); });
    connect(&search_, &SearchViewModel::searchTextChanged, this, &SearchFieldRow::showSearchText);
    connect(&search_, &SearchViewModel::menuItemsChanged, this, &SearchFieldRow::nameField);
    field_->setAccessibleDescription(
        QStringLiteral("Type to find a menu item; Up and Down choose, Return runs it, Escape closes"));
    nameField();
    showSearchText();
    applyLook();
}

void SearchFieldRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        applyLook();
    }
}

void SearchFieldRow::applyLook() {
    const QFont font = roleFont(TextRole::Title2, this->font());
    const int symbolSize = QFontMetrics(font).height();
    const QColor symbolColor = roleColor(ColorRole::Secondary, palette());
    glass_->setPixmap(symbolPixmap(Symbol::MagnifyingGlass, symbolSize, symbolColor, devicePixelRatioF()));
    field_->setFont(font);
    clearButton_->setIcon(
        symbolPixmap(Symbol::XmarkCircleFill, symbolSize, symbolColor, devicePixelRatioF()));
    clearButton_->setIconSize(QSize(symbolSize, symbolSize));
}

void SearchFieldRow::nameField() {
    // The read names the application best; before it ends, the one the panel was opened over.
    std::optional<QString> name;
    if (const QList<MenuItem>& items = search_.menuItems(); !items.isEmpty()) {
        name = items.first().appName;
    } else if (const auto& read = search_.readApplication(); read && read->localizedName) {
        name = read->localizedName;
    } else if (const auto& target = search_.targetApp(); target && target->localizedName) {
        name = target->localizedName;
    }
    field_->setAccessibleName(name && !name->isEmpty()
                                  ? QStringLiteral("Search the menus of %1").arg(*name)
                                  : QStringLiteral("Search the menus of the application in front"));
}

void SearchFieldRow::showSearchText() {
    if (field_->text() != search_.searchText()) {
        field_->setText(search_.searchText());
    }
    clearButton_->setVisible(!search_.searchText().isEmpty());
}

}  // namespace cv
