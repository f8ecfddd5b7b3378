#pragma once

#include "panel/MenuItemRow.h"

#include <QStyledItemDelegate>

namespace cv {

// Paints the rows of a SearchResultsModel as MenuItemRow draws them.
class MenuItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MenuItemRowDelegate(QObject* parent = nullptr);

    static MenuItemRow::Content contentOf(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    MenuItemRow row_;
};

}  // namespace cv
