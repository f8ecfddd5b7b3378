#pragma once

#include "ui/Symbol.h"

#include <QWidget>

class QLabel;

namespace cv {

// A symbol followed by a text on one line, both in one font and colour; the symbol is sized to the text.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(Symbol symbol, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setLook(const QFont& font, const QColor& color);

private:
    Symbol symbol_;
    QLabel* symbolLabel_;
    QLabel* textLabel_;
};

}  // namespace cv
