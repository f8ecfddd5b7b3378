#include "panel/SearchFooter.h"

#include "ui/RoleLook.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace cv {

namespace {

constexpr QMargins rowPadding{16, 6, 16, 6};
constexpr int spacingBeforeHints = 8;

QLabel* captionLabel(QWidget* parent, ColorRole color) {
    auto* label = new QLabel(parent);
    keepRoleLook(*label, {TextRole::Caption, color});
    return label;
}

}  // namespace

const QString SearchFooter::keyHints = QStringLiteral("↑↓ Navigate  ⏎ Execute  ⎋ Close  Click to select");

SearchFooter::SearchFooter(QWidget* parent)
    : QWidget(parent)
    , source_(captionLabel(this, ColorRole::Secondary))
    , hints_(captionLabel(this, ColorRole::Tertiary)) {
    source_->setObjectName(QStringLiteral("footerSource"));
    source_->setTextFormat(Qt::RichText);
    // The row gives the source what the hints leave; the text is fitted to that in showSource().
    source_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hints_->setObjectName(QStringLiteral("footerHints"));
    hints_->setTextFormat(Qt::PlainText);
    hints_->setText(keyHints);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(rowPadding);
    row->setSpacing(spacingBeforeHints);
    row->addWidget(source_, 1);
    row->addWidget(hints_);
}

void SearchFooter::setApplicationName(const QString& name, const QString& note) {
    name_ = name;
    note_ = note;
    showSource();
}

void SearchFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showSource();
}

void SearchFooter::showSource() {
    const QString lead = QStringLiteral("Menus from: ");
    const QString tail = note_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note_);
    QFont bold = source_->font();
    bold.setBold(true);
    // Before the first layout the label has no width of its own yet: the name is set whole.
    const int width = source_->width();
    const int left = width - QFontMetrics(source_->font()).horizontalAdvance(lead + tail);
    const QString name =
        width > 0 ? QFontMetrics(bold).elidedText(name_, Qt::ElideRight, std::max(left, 0)) : name_;
    source_->setText(QStringLiteral("%1<b>%2</b>%3").arg(lead, name.toHtmlEscaped(), tail.toHtmlEscaped()));
}

}  // namespace cv
