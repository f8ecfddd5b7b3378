#include "panel/MenuItemRow.h"

#include "panel/PathElision.h"

#include "ui/TextStyle.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace cv {

namespace {

// The row inside its list cell.
constexpr QMarginsF cellInsets{8, 2, 8, 2};
// The row's content inside the row.
constexpr QMarginsF rowPadding{8, 4, 8, 4};
constexpr qreal columnSpacing = 10;  // between the texts, the flexible space and the badge
constexpr qreal lineSpacing = 2;     // between the title and the parent path
constexpr QMarginsF badgePadding{6, 2, 6, 2};
constexpr qreal rowRadius = 6;
constexpr qreal badgeRadius = 4;
constexpr qreal selectionOpacity = 0.2;

QFont withWeight(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

}  // namespace

MenuItemRow::MenuItemRow()
    : MenuItemRow(withWeight(roleFont(TextRole::Body, QApplication::font()), QFont::Medium),
                  roleFont(TextRole::Caption, QApplication::font())) {}

MenuItemRow::MenuItemRow(const QFont& titleFont, const QFont& captionFont)
    : titleFont_(titleFont)
    , emphasisFont_(withWeight(titleFont, QFont::Bold))
    , captionFont_(captionFont)
    , titleMetrics_(titleFont_)
    , emphasisMetrics_(emphasisFont_)
    , captionMetrics_(captionFont_) {}

qreal MenuItemRow::textHeight(bool hasParentPath) const {
    return titleMetrics_.height() + (hasParentPath ? lineSpacing + captionMetrics_.height() : 0);
}

qreal MenuItemRow::cellHeight() const {
    const qreal badge = captionMetrics_.height() + badgePadding.top() + badgePadding.bottom();
    return std::ceil(qMax(textHeight(true), badge) + rowPadding.top() + rowPadding.bottom() +
                     cellInsets.top() + cellInsets.bottom());
}

MenuItemRow::Layout MenuItemRow::layout(const Content& content, const QRectF& cell) const {
    Layout layout;
    layout.background = cell.marginsRemoved(cellInsets);
    const QRectF inner = layout.background.marginsRemoved(rowPadding);
    const bool hasPath = !content.parentPath.isEmpty();

    qreal textRight = inner.right() - columnSpacing;
    if (content.shortcut) {
        const QSizeF badge(
            captionMetrics_.horizontalAdvance(*content.shortcut) + badgePadding.left() + badgePadding.right(),
            captionMetrics_.height() + badgePadding.top() + badgePadding.bottom());
        layout.badge =
            QRectF(QPointF(inner.right() - badge.width(), inner.center().y() - badge.height() / 2), badge);
        layout.shortcut = Line{*content.shortcut, layout.badge.marginsRemoved(badgePadding)};
        textRight = layout.badge.left() - 2 * columnSpacing;
    }
    const qreal textWidth = qMax<qreal>(0, textRight - inner.left());

    const qreal top = inner.center().y() - textHeight(hasPath) / 2;
    layout.title =
        Line{shownTitle(content, textWidth), QRectF(inner.left(), top, textWidth, titleMetrics_.height())};
    if (hasPath) {
        layout.parentPath = Line{elidedMenuPath(content.parentPath, captionMetrics_, textWidth),
                                 QRectF(inner.left(), layout.title.rect.bottom() + lineSpacing, textWidth,
                                        captionMetrics_.height())};
    }
    return layout;
}

QString MenuItemRow::shownTitle(const Content& content, qreal width) const {
    QString shown = titleMetrics_.elidedText(content.title, Qt::ElideRight, width);
    // Emphasised characters are wider; fit the title as if all of it were emphasised when it has to be cut.
    if (shown != content.title && !content.matchedTitleRanges.isEmpty()) {
        shown = emphasisMetrics_.elidedText(content.title, Qt::ElideRight, width);
    }
    return shown;
}

void MenuItemRow::paint(QPainter& painter, const Content& content, const QRectF& cell,
                        const QPalette& palette) const {
    const Layout shape = layout(content, cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // What the texts lie on, so that each keeps its contrast there.
    QColor background = palette.color(QPalette::Window);
    if (content.isSelected) {
        const QColor selection = roleColor(ColorRole::Accent, palette);
        background = blended(background, selection, selectionOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(shape.background, rowRadius, rowRadius);
    }
    const QColor secondary = roleColor(ColorRole::Secondary, palette);
    const auto readable = [](const QColor& color, const QColor& on) {
        return withContrast(color, on, normalTextContrast + 0.5);
    };
    paintTitle(painter, content, shape.title, readable(roleColor(ColorRole::Primary, palette), background));
    painter.setFont(captionFont_);
    painter.setPen(readable(secondary, background));
    if (shape.parentPath) {
        painter.drawText(shape.parentPath->rect, Qt::AlignLeft | Qt::AlignVCenter, shape.parentPath->text);
    }
    if (shape.shortcut) {
        const QColor badge = roleColor(ColorRole::Quaternary, palette);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge);
        painter.drawRoundedRect(shape.badge, badgeRadius, badgeRadius);
        painter.setPen(readable(secondary, badge));
        painter.drawText(shape.shortcut->rect, Qt::AlignCenter, shape.shortcut->text);
    }
    painter.restore();
}

void MenuItemRow::paintTitle(QPainter& painter, const Content& content, const Line& title,
                             const QColor& color) const {
    // An elided title keeps its beginning; emphasis stops where the ellipsis starts.
    const int kept = title.text == content.title ? int(title.text.size()) : int(title.text.size()) - 1;
    QList<QTextLayout::FormatRange> formats;
    for (const TextRange& range : content.matchedTitleRanges) {
        const int end = qMin(range.start + range.length, kept);
        if (end > range.start) {
            QTextLayout::FormatRange format;
            format.start = range.start;
            format.length = end - range.start;
            format.format.setFontWeight(QFont::Bold);
            formats.append(format);
        }
    }
    QTextLayout text(title.text, titleFont_);
    text.setFormats(formats);
    QTextOption oneLine;
    oneLine.setWrapMode(QTextOption::NoWrap);
    text.setTextOption(oneLine);
    text.beginLayout();
    QTextLine line = text.createLine();
    line.setLineWidth(title.rect.width());
    text.endLayout();
    painter.setPen(color);
    painter.save();
    painter.setClipRect(title.rect, Qt::IntersectClip);
    text.draw(&painter, QPointF(title.rect.left(), title.rect.center().y() - line.height() / 2));
    painter.restore();
}

}  // namespace cv
