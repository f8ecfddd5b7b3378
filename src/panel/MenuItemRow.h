#pragma once

#include "panel/TitleHighlight.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPalette>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace cv {

// One result of the search as the list draws it: the title over its parent path on the left, the
// shortcut on a badge on the right, on a rounded background that shows the selection. Works out where
// everything goes in a list cell and paints it there; holds only its fonts.
class MenuItemRow {
public:
    struct Content {
        QString title;
        QString parentPath;  // empty: no second line
        std::optional<QString> shortcut;
        QList<TextRange> matchedTitleRanges;  // emphasised in the title
        bool isSelected = false;
    };

    struct Line {
        QString text;  // as shown, elided to fit
        QRectF rect;
    };

    struct Layout {
        QRectF background;
        Line title;
        std::optional<Line> parentPath;
        std::optional<Line> shortcut;
        QRectF badge;  // empty without a shortcut
    };

    // With the fonts of the text roles: body (medium weight) for the title, caption for the rest.
    MenuItemRow();
    MenuItemRow(const QFont& titleFont, const QFont& captionFont);

    // The height of a list cell holding a row, its insets in the list included. Every row has the height
    // of one with a parent path, so that a long list is laid out without measuring each row; a row without
    // one shows its title centred.
    qreal cellHeight() const;
    Layout layout(const Content& content, const QRectF& cell) const;
    void paint(QPainter& painter, const Content& content, const QRectF& cell, const QPalette& palette) const;

private:
    qreal textHeight(bool hasParentPath) const;
    QString shownTitle(const Content& content, qreal width) const;
    void paintTitle(QPainter& painter, const Content& content, const Line& title, const QColor& color) const;

    QFont titleFont_;
    QFont emphasisFont_;  // the title's matched characters
    QFont captionFont_;
    QFontMetricsF titleMetrics_;
    QFontMetricsF emphasisMetrics_;
    QFontMetricsF captionMetrics_;
};

}  // namespace cv
