#pragma once

#include <QAccessible>
#include <QHash>
#include <QListView>
#include <QPointer>

namespace cv {

// The list of ranked results as a screen reader meets it. The keyboard stays in the search field; Up and
// Down move a screen reader's focus to the selected row, typing gives it back to the field. Rows are
// painted, not widgets: each has an accessible object of its own, made when a screen reader first asks and
// dropped when the rows change, that says the row as the model speaks it and whether it is selected or
// disabled.
class ResultList : public QListView {
    Q_OBJECT
public:
    explicit ResultList(QWidget* parent = nullptr);
    ~ResultList() override;

    // The widget that holds the keyboard: a screen reader's focus returns there when the rows change.
    void setKeyboardFocusHolder(QWidget* holder) { focusHolder_ = holder; }

    // Moves a screen reader's focus to the selected row, which it then reads out.
    void focusSelectedRow();
    // The row a screen reader's focus is on; -1 while it is in the field.
    int focusedRow() const { return focusedRow_; }

    int rowCount() const;
    QAccessibleInterface* rowInterface(int row);
    // The row of an interface made by rowInterface(); -1 for any other.
    int rowOf(const QAccessibleInterface* row) const;

public Q_SLOTS:
    void reset() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

private:
    void dropRowInterfaces();

    QHash<int, QAccessible::Id> rowIds_;
    QPointer<QWidget> focusHolder_;
    int focusedRow_ = -1;
};

// Makes the result list's accessible object known to Qt. Safe to call more than once.
void installResultListAccessibility();

}  // namespace cv
