#include "panel/SearchResultsModel.h"

#include "panel/TitleHighlight.h"

namespace cv {

SearchResultsModel::SearchResultsModel(SearchViewModel& search, QObject* parent)
    : QAbstractListModel(parent), search_(search) {
    connect(&search, &SearchViewModel::searchTextChanged, this, &SearchResultsModel::reload);
    connect(&search, &SearchViewModel::menuItemsChanged, this, &SearchResultsModel::reload);
    connect(&search, &SearchViewModel::selectedIndexChanged, this, &SearchResultsModel::selectionMoved);
    reload();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(results_.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= results_.size()) {
        return {};
    }
    const MenuItem& item = *results_[index.row()].item;
    switch (role) {
        case Qt::DisplayRole:
            return item.title;
        case ParentPathRole:
            return item.menuPath.mid(0, item.menuPath.size() - 1).join(QStringLiteral(" → "));
        case ShortcutRole:
            return item.shortcut ? QVariant(*item.shortcut) : QVariant();
        case IsSelectedRole:
            return index.row() == search_.selectedIndex();
        case Qt::AccessibleTextRole:
            return spokenText(item);
        case IsEnabledRole:
            return item.isEnabled;
        case MatchedRangesRole:
            return QVariant::fromValue(matchedTitleRanges(search_.searchText(), item.title));
        default:
            return {};
    }
}

QString SearchResultsModel::spokenText(const MenuItem& item) {
    // Commas make a screen reader pause between the parts; the arrow of the drawn path would be read
    // out as a symbol's name.
    QStringList parts{item.title};
    parts += item.menuPath.mid(0, item.menuPath.size() - 1);
    if (item.shortcut && !item.shortcut->isEmpty()) {
        parts += *item.shortcut;
    }
    if (!item.isEnabled) {
        parts += QStringLiteral("disabled");
    }
    return parts.join(QStringLiteral(", "));
}

void SearchResultsModel::reload() {
    beginResetModel();
    results_ = search_.filteredItems();
    selectedRow_ = search_.selectedIndex();
    endResetModel();
}

void SearchResultsModel::selectionMoved() {
    const int previous = selectedRow_;
    selectedRow_ = search_.selectedIndex();
    for (const int row : {previous, selectedRow_}) {
        if (row >= 0 && row < results_.size()) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {IsSelectedRole});
        }
    }
}

}  // namespace cv
