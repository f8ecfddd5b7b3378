#include "panel/SearchView.h"

#include "panel/MenuItemRowDelegate.h"
#include "panel/PanelGeometry.h"
#include "panel/ResultList.h"
#include "panel/SearchFieldRow.h"
#include "panel/SearchFooter.h"
#include "panel/SearchResultsModel.h"
#include "panel/SelectionScroller.h"
#include "platform/Clock.h"
#include "search/SearchViewModel.h"
#include "ui/Announcer.h"
#include "ui/RoleLook.h"
#include "util/Logging.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace cv {

namespace {

const QString noMatchesText = QStringLiteral("No matching menu items");
const QString readingText = QStringLiteral("Reading menu items…");

// The card's fill where a compositor blends it with what lies below.
constexpr qreal translucentOpacity = 0.92;

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    keepRoleLook(*line, {std::nullopt, ColorRole::Separator, QPalette::Window});
    return line;
}

// Content between two flexible spaces, centred. A wrapping text takes the page's width, less margins, and
// centres its own lines: aligned in the layout it would get only its preferred width and the height of that,
// and a long text would be cut to a sliver.
QWidget* centredPage(QWidget* parent, std::initializer_list<QWidget*> parts) {
    constexpr int sideMargin = 32;
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(sideMargin, 0, sideMargin, 0);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        const auto* label = qobject_cast<QLabel*>(part);
        if (label && label->wordWrap()) {
            column->addWidget(part);
        } else {
            column->addWidget(part, 0, Qt::AlignHCenter);
        }
    }
    column->addStretch(1);
    return page;
}

QLabel* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    keepRoleLook(*label, {std::nullopt, ColorRole::Secondary});
    return label;
}

ResultList* resultList(QWidget* parent) {
    auto* list = new ResultList(parent);
    list->setObjectName(QStringLiteral("results"));
    list->setAccessibleName(QStringLiteral("Menu items"));
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the search field
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);  // thousands of rows are laid out without measuring each
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    return list;
}

}  // namespace

SearchView::SearchView(SearchViewModel& search, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , search_(search)
    , clock_(clock)
    , model_(new SearchResultsModel(search, this))
    , searchRow_(new SearchFieldRow(search, this))
    , content_(new QStackedWidget(this))
    , results_(resultList(content_))
    , announcer_(new Announcer(this))
    , footerDivider_(divider(this))
    , footer_(new SearchFooter(this)) {
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    QLabel* reading = secondaryText(readingText, this);
    loading_ = centredPage(content_, {progress, reading});
    loading_->setObjectName(QStringLiteral("loading"));
    noMatches_ = secondaryText(noMatchesText, this);
    noMatches_->setObjectName(QStringLiteral("noMatches"));
    noMatches_->setWordWrap(true);
    noMatches_->setAlignment(Qt::AlignCenter);
    noMatchesPage_ = centredPage(content_, {noMatches_});
    content_->addWidget(loading_);
    content_->addWidget(noMatchesPage_);
    content_->addWidget(results_);

    results_->setModel(model_);
    results_->setItemDelegate(new MenuItemRowDelegate(results_));
    results_->setKeyboardFocusHolder(searchRow_->field());
    footer_->setObjectName(QStringLiteral("footer"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(searchRow_);
    stack->addWidget(divider(this));
    stack->addWidget(content_, 1);
    stack->addWidget(footerDivider_);
    stack->addWidget(footer_);

    auto* scroller = new SelectionScroller(*results_);
    connect(&search_, &SearchViewModel::selectedIndexChanged, scroller,
            [this, scroller] { scroller->centre(search_.selectedIndex()); });
    connect(&search_, &SearchViewModel::selectionStepped, results_, &ResultList::focusSelectedRow);
    connect(results_, &QListView::clicked, this, [this](const QModelIndex& index) { runRow(index.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, &SearchView::showState);
    connect(&search_, &SearchViewModel::isLoadingChanged, this, &SearchView::showState);
    if (lcPanel().isDebugEnabled()) {
        results_->viewport()->installEventFilter(this);
    }
    showState();
}

bool SearchView::eventFilter(QObject* watched, QEvent* event) {
    // What the user sees, when: the list painted for a text, on the steady clock (the system's monotonic
    // clock, shared by every process of the session: the end-to-end tests measure against it).
    if (watched == results_->viewport() && event->type() == QEvent::Paint) {
        const QString shown =
            QStringLiteral("%1 rows for \"%2\"").arg(model_->rowCount()).arg(search_.searchText());
        if (shown != lastPaintLogged_) {
            lastPaintLogged_ = shown;
            qCDebug(
                lcPanel, "list painted: %s at %lld ms", qUtf8Printable(shown),
                qint64(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.steadyNow()).count()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchView::showState() {
    if (search_.isLoading()) {
        content_->setCurrentWidget(loading_);
    } else if (model_->rowCount() == 0) {
        noMatches_->setText(emptyText());
        content_->setCurrentWidget(noMatchesPage_);
    } else {
        content_->setCurrentWidget(results_);
    }
    const QList<MenuItem>& items = search_.menuItems();
    footerDivider_->setVisible(!items.isEmpty());
    footer_->setVisible(!items.isEmpty());
    if (!items.isEmpty()) {
        footer_->setApplicationName(items.first().appName, shortMenuReadNote(search_.readOutcome()));
    }
    scheduleAnnouncement();
}

QString SearchView::stateAnnouncement() const {
    if (content_->currentWidget() == loading_) {
        return readingText;
    }
    if (content_->currentWidget() == noMatchesPage_) {
        return noMatches_->text();
    }
    const int count = model_->rowCount();
    return count == 1 ? QStringLiteral("1 menu item") : QStringLiteral("%1 menu items").arg(count);
}

void SearchView::scheduleAnnouncement() {
    // Only the last state of a burst is told, and only when it differs from what was told before.
    const quint64 generation = ++announcementGeneration_;
    clock_.callAfter(announcementDelay, this, [this, generation] {
        if (generation != announcementGeneration_) {
            return;
        }
        const QString text = stateAnnouncement();
        if (text != announcer_->lastAnnounced()) {
            announcer_->announce(text);
        }
    });
}

QString SearchView::emptyText() const {
    // A read that gave nothing for a reason the user can act on says so; otherwise nothing matches.
    if (search_.menuItems().isEmpty()) {
        switch (search_.readStatus()) {
            case MenuReadStatus::NotAnswering:
            case MenuReadStatus::NotRegistered:
            case MenuReadStatus::MenusNotFilled:
            case MenuReadStatus::Unavailable:
                return describeMenuRead(search_.readOutcome());
            default:
                break;
        }
    }
    return noMatchesText;
}

void SearchView::runRow(int row) {
    // Ranked afresh: the list shown may be older than the items it stands for.
    const QList<RankedResult> results = search_.filteredItems();
    if (row < 0 || row >= results.size()) {
        return;
    }
    search_.trackSearchExecuted(results.size());
    // Closes the panel: nothing here may be touched afterwards.
    search_.executeItem(*results[row].item, row);
}

void SearchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusScheduled_) {
        return;
    }
    focusScheduled_ = true;
    clock_.callAfter(focusDelay, this, [this] { searchRow_->field()->setFocus(Qt::OtherFocusReason); });
}

void SearchView::paintEvent(QPaintEvent*) {
    // A window without translucency (no compositor) shows the same card, opaque.
    QColor fill = palette().color(QPalette::Window);
    if (window()->testAttribute(Qt::WA_TranslucentBackground)) {
        fill.setAlphaF(float(translucentOpacity));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), searchPanelCornerRadius, searchPanelCornerRadius);
}

}  // namespace cv
