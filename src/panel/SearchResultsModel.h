#pragma once

#include "search/SearchViewModel.h"

#include <QAbstractListModel>

namespace cv {

// The ranked results of one search as a list model: one row per entry of `filteredItems`, in order. The
// ranked list is read again only when the typed text or the items change, never while painting.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // Qt::DisplayRole: the item's title.
        // Qt::AccessibleTextRole: the row as a screen reader says it, "Save, File, Ctrl+S" or
        // "Paste, Edit, disabled".
        ParentPathRole = Qt::UserRole + 1,  // QString: the menu path without the title, joined with " → "
        ShortcutRole,                       // QString, or no value when the item has no shortcut
        IsSelectedRole,                     // bool
        MatchedRangesRole,                  // QList<TextRange>: the parts of the title the text matched
        IsEnabledRole,                      // bool: the item can be run
    };

    explicit SearchResultsModel(SearchViewModel& search, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The spoken form of one item: its title, the menus above it, its shortcut, and "disabled" when it is.
    static QString spokenText(const MenuItem& item);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void reload();
    void selectionMoved();

    SearchViewModel& search_;
    QList<RankedResult> results_;
    int selectedRow_ = 0;
};

}  // namespace cv
