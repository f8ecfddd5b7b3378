#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace cv {

// A plain-text label, centred and wrapping within its width.
QLabel* centredLabel(const QString& text, QWidget* parent);

// Sets `label`'s font and text colour, keeping the rest of its palette.
void setLabelLook(QLabel& label, const QFont& font, const QColor& color);

}  // namespace cv
