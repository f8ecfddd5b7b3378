#include "app/SymbolLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace cv {

SymbolLabel::SymbolLabel(Symbol symbol, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(symbol), symbolLabel_(new QLabel(this)), textLabel_(new QLabel(text, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(symbolLabel_, 0, Qt::AlignVCenter);
    row->addWidget(textLabel_, 0, Qt::AlignVCenter);
    textLabel_->setTextFormat(Qt::PlainText);  // texts may come from elsewhere (an update's version)
}

void SymbolLabel::setText(const QString& text) {
    textLabel_->setText(text);
}

QString SymbolLabel::text() const {
    return textLabel_->text();
}

void SymbolLabel::setLook(const QFont& font, const QColor& color) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    textLabel_->setFont(font);
    textLabel_->setPalette(palette);
    const int size = QFontMetrics(font).height();
    symbolLabel_->setPixmap(symbolPixmap(symbol_, size, color, devicePixelRatioF()));
}

}  // namespace cv
