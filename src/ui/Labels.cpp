#include "ui/Labels.h"

#include <QLabel>

namespace cv {

QLabel* centredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

void setLabelLook(QLabel& label, const QFont& font, const QColor& color) {
    label.setFont(font);
    QPalette colors = label.palette();
    colors.setColor(QPalette::WindowText, color);
    label.setPalette(colors);
}

}  // namespace cv
