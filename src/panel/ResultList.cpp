#include "panel/ResultList.h"

#include "panel/SearchResultsModel.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include <mutex>

namespace cv {

namespace {

int selectedRowOf(const QAbstractItemModel* model) {
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(SearchResultsModel::IsSelectedRole).toBool()) {
            return row;
        }
    }
    return -1;
}

// One painted row: named as the model speaks it, a list item that is selected, focused (while a screen
// reader's focus is on it) and disabled as the row's item is.
class ResultRowAccessible : public QAccessibleInterface {
public:
    ResultRowAccessible(ResultList* list, int row) : list_(list), row_(row) {}

    bool isValid() const override { return list_ && row_ < list_->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) {
            return {};
        }
        return index().data(Qt::AccessibleTextRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect cell = list_->visualRect(index());
        return QRect(list_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = index().data(SearchResultsModel::IsSelectedRole).toBool();
        state.focused = list_->focusedRow() == row_;
        state.disabled = !index().data(SearchResultsModel::IsEnabledRole).toBool();
        state.invisible =
            !list_->isVisible() || !list_->viewport()->rect().intersects(list_->visualRect(index()));
        return state;
    }

private:
    QModelIndex index() const { return list_->model()->index(row_, 0); }

    QPointer<ResultList> list_;
    int row_;
};

// The list: its children are the rows, nothing else (the scroll bars are not part of what it says).
class ResultListAccessible : public QAccessibleWidget {
public:
    explicit ResultListAccessible(ResultList* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return list()->rowCount(); }
    QAccessibleInterface* child(int index) const override { return list()->rowInterface(index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return list()->rowOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? list()->rowInterface(index.row()) : nullptr;
    }

private:
    ResultList* list() const { return static_cast<ResultList*>(widget()); }
};

QAccessibleInterface* panelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ResultList::staticMetaObject.className())) {
        return new ResultListAccessible(static_cast<ResultList*>(object));
    }
    return nullptr;
}

void send(QAccessibleInterface* target, QAccessible::Event type) {
    if (target && QAccessible::isActive()) {
        QAccessibleEvent event(target, type);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

void installResultListAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(panelAccessibleFactory); });
}

ResultList::ResultList(QWidget* parent) : QListView(parent) {
    installResultListAccessibility();
}

ResultList::~ResultList() {
    dropRowInterfaces();
}

int ResultList::rowCount() const {
    return model() ? model()->rowCount() : 0;
}

QAccessibleInterface* ResultList::rowInterface(int row) {
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    if (const auto known = rowIds_.constFind(row); known != rowIds_.cend()) {
        return QAccessible::accessibleInterface(*known);
    }
    auto* made = new ResultRowAccessible(this, row);
    rowIds_.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

int ResultList::rowOf(const QAccessibleInterface* row) const {
    for (auto known = rowIds_.cbegin(); known != rowIds_.cend(); ++known) {
        if (QAccessible::accessibleInterface(known.value()) == row) {
            return known.key();
        }
    }
    return -1;
}

void ResultList::focusSelectedRow() {
    const int selected = selectedRowOf(model());
    if (selected < 0 || selected == focusedRow_) {
        return;
    }
    focusedRow_ = selected;
    send(rowInterface(selected), QAccessible::Focus);
}

void ResultList::reset() {
    QListView::reset();
    dropRowInterfaces();
    if (focusedRow_ >= 0) {
        // New rows: what the focus was on is gone, and the keyboard was in the field all along.
        focusedRow_ = -1;
        send(QAccessible::queryAccessibleInterface(focusHolder_.data()), QAccessible::Focus);
    }
}

void ResultList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles) {
    QListView::dataChanged(topLeft, bottomRight, roles);
    if (!roles.contains(SearchResultsModel::IsSelectedRole)) {
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        send(rowInterface(row), QAccessible::Selection);
    }
    if (focusedRow_ >= 0) {
        focusSelectedRow();
    }
}

void ResultList::dropRowInterfaces() {
    for (const QAccessible::Id id : std::as_const(rowIds_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    rowIds_.clear();
}

}  // namespace cv
