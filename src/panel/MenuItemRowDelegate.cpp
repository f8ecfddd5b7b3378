#include "panel/MenuItemRowDelegate.h"

#include "panel/SearchResultsModel.h"

#include <QPainter>

namespace cv {

MenuItemRowDelegate::MenuItemRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

MenuItemRow::Content MenuItemRowDelegate::contentOf(const QModelIndex& index) {
    MenuItemRow::Content content;
    content.title = index.data(Qt::DisplayRole).toString();
    content.parentPath = index.data(SearchResultsModel::ParentPathRole).toString();
    if (const QVariant shortcut = index.data(SearchResultsModel::ShortcutRole); shortcut.isValid()) {
        content.shortcut = shortcut.toString();
    }
    content.matchedTitleRanges = index.data(SearchResultsModel::MatchedRangesRole).value<QList<TextRange>>();
    content.isSelected = index.data(SearchResultsModel::IsSelectedRole).toBool();
    return content;
}

void MenuItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    row_.paint(*painter, contentOf(index), option.rect, option.palette);
}

QSize MenuItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), int(row_.cellHeight()));
}

}  // namespace cv
