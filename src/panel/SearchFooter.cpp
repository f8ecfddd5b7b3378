#include "panel/SearchFooter.h"

#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace cv {

namespace {

constexpr QMargins rowPadding{16, 6, 16, 6};

QLabel* captionLabel(QWidget* parent, ColorRole color) {
    auto* label = new QLabel(parent);
    label->setFont(roleFont(TextRole::Caption, parent->font()));
    QPalette colored = label->palette();
    colored.setColor(QPalette::WindowText, roleColor(color, parent->palette()));
    label->setPalette(colored);
    return label;
}

}  // namespace

const QString SearchFooter::keyHints = QStringLiteral("↑↓ Navigate  ⏎ Execute  ⎋ Close  Click to select");

SearchFooter::SearchFooter(QWidget* parent)
    : QWidget(parent), source_(captionLabel(this, ColorRole::Secondary)) {
    source_->setObjectName(QStringLiteral("footerSource"));
    source_->setTextFormat(Qt::RichText);
    QLabel* hints = captionLabel(this, ColorRole::Tertiary);
    hints->setObjectName(QStringLiteral("footerHints"));
    hints->setTextFormat(Qt::PlainText);
    hints->setText(keyHints);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowPadding);
    row->setSpacing(0);
    row->addWidget(source_);
    row->addStretch(1);
    row->addWidget(hints);
}

void SearchFooter::setApplicationName(const QString& name) {
    source_->setText(QStringLiteral("Menus from: <b>%1</b>").arg(name.toHtmlEscaped()));
}

}  // namespace cv
