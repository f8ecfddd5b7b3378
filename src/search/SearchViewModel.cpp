#include "search/SearchViewModel.h"

#include "telemetry/UsageEvents.h"
#include "util/Threads.h"

#include <QPointer>

namespace cv {

SearchViewModel::SearchViewModel(Services services, std::optional<RunningApplication> targetApp,
                                 std::function<void()> onDismiss, QObject* parent)
    : QObject(parent)
    , services_(services)
    , request_(std::make_shared<const LoadRequest>(
          LoadRequest{&services.accessibilityService, std::move(targetApp)}))
    , onDismiss_(std::move(onDismiss))
    , menu_(std::make_shared<const PreparedMenu>()) {
    loadMenuItems();
}

void SearchViewModel::setSearchText(const QString& text) {
    if (text != searchText_) {
        searchText_ = text;
        Q_EMIT searchTextChanged();
    }
    setSelectedIndex(0);
}

QList<RankedResult> SearchViewModel::filteredItems() const {
    return menu_->rank(searchText_, services_.usage.usageData());
}

void SearchViewModel::loadMenuItems() {
    setLoading(true);
    std::weak_ptr<const LoadRequest> weakRequest = request_;
    QPointer<SearchViewModel> self(this);
    runInBackground([weakRequest, self] {
        std::shared_ptr<const LoadRequest> request = weakRequest.lock();
        if (!request) {
            return;
        }
        MenuRead read = request->service->readMenuItems(request->targetApp);
        // Preparing the items for matching is query-independent work: do it here, not on every keystroke.
        auto menu = std::make_shared<const PreparedMenu>(std::move(read.items));
        read.items.clear();
        runOnMainThread(self,
                        [self, menu, outcome = std::move(read)] { self->finishLoading(menu, outcome); });
    });
}

void SearchViewModel::finishLoading(std::shared_ptr<const PreparedMenu> menu, MenuRead outcome) {
    menu_ = std::move(menu);
    readOutcome_ = std::move(outcome);
    Q_EMIT menuItemsChanged();
    setLoading(false);
}

void SearchViewModel::moveSelection(int step) {
    const qsizetype count = filteredItems().size();
    if (count == 0) {
        return;
    }
    setSelectedIndex(int(std::clamp<qsizetype>(qsizetype(selectedIndex_) + step, 0, count - 1)));
    Q_EMIT selectionStepped();
}

void SearchViewModel::executeSelected() {
    const QList<RankedResult> results = filteredItems();
    if (results.isEmpty() || selectedIndex_ < 0 || selectedIndex_ >= results.size()) {
        return;
    }
    trackSearchExecuted(results.size());
    executeItem(*results[selectedIndex_].item, selectedIndex_);
}

void SearchViewModel::trackSearchExecuted(qsizetype resultCount) {
    const QList<MenuItem>& items = menuItems();
    services_.events.track(
        UsageEvents::searchExecuted,
        UsageEvents::searchExecutedProperties(resultCount, searchText_.size(),
                                              items.isEmpty() ? std::nullopt : items.first().appBundleID));
}

void SearchViewModel::executeItem(const MenuItem& chosen, qsizetype rank) {
    // The dismiss closure may destroy this model: keep what the press needs.
    const MenuItem item = chosen;
    MenuItemRunner& runner = services_.runner;
    services_.events.track(
        UsageEvents::menuItemActivated,
        UsageEvents::menuItemActivatedProperties(rank, item.shortcut.has_value() && !item.shortcut->isEmpty(),
                                                 item.appBundleID));
    const std::function<void()> dismiss = onDismiss_;
    if (dismiss) {
        dismiss();
    }
    runner.pressAfter(item, pressDelay);
}

void SearchViewModel::setSelectedIndex(int index) {
    if (index != selectedIndex_) {
        selectedIndex_ = index;
        Q_EMIT selectedIndexChanged();
    }
}

void SearchViewModel::setLoading(bool loading) {
    if (loading != isLoading_) {
        isLoading_ = loading;
        Q_EMIT isLoadingChanged();
    }
}

}  // namespace cv
