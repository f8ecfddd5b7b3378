#pragma once

#include <QWidget>

#include <chrono>

class QLabel;
class QListView;
class QStackedWidget;

namespace cv {

class Clock;
class SearchFieldRow;
class SearchFooter;
class SearchResultsModel;
class SearchViewModel;

// The content of the search panel, top to bottom: the search row, a divider, then the progress while the
// items are read, the empty text when nothing matches, or the ranked results; and, once items were read,
// a divider and the footer. Shows the state of one search and calls its operations; keeps nothing but
// whether the field has been focused.
class SearchView : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds focusDelay{50};

    // `clock` times the focusing of the field after the view first shows.
    SearchView(SearchViewModel& search, Clock& clock, QWidget* parent = nullptr);

    QListView* results() const { return results_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();
    QString emptyText() const;
    void runRow(int row);

    SearchViewModel& search_;
    Clock& clock_;
    SearchResultsModel* model_;
    SearchFieldRow* searchRow_;
    QStackedWidget* content_;
    QWidget* loading_ = nullptr;
    QWidget* noMatchesPage_ = nullptr;
    QLabel* noMatches_ = nullptr;
    QListView* results_;
    QWidget* footerDivider_;
    SearchFooter* footer_;
    bool focusScheduled_ = false;
    QString lastPaintLogged_;
};

}  // namespace cv
