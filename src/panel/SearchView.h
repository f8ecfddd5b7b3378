#pragma once

#include "panel/ResultList.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QStackedWidget;

namespace cv {

class Announcer;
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
    // How long the shown state must stay before a screen reader is told of it: typing is not interrupted
    // by a count for every keystroke.
    static constexpr std::chrono::milliseconds announcementDelay{400};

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
    // What a screen reader is told once the state has settled: the status text shown, or the count.
    QString stateAnnouncement() const;
    void scheduleAnnouncement();
    void runRow(int row);

    SearchViewModel& search_;
    Clock& clock_;
    SearchResultsModel* model_;
    SearchFieldRow* searchRow_;
    QStackedWidget* content_;
    QWidget* loading_ = nullptr;
    QWidget* noMatchesPage_ = nullptr;
    QLabel* noMatches_ = nullptr;
    ResultList* results_;
    Announcer* announcer_;
    quint64 announcementGeneration_ = 0;
    QWidget* footerDivider_;
    SearchFooter* footer_;
    bool focusScheduled_ = false;
    QString lastPaintLogged_;
};

}  // namespace cv
