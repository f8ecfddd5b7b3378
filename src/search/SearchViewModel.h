#pragma once

#include "menu/AccessibilityService.h"
#include "menu/MenuItemRunner.h"
#include "platform/RunningApplication.h"
#include "search/Ranking.h"
#include "search/UsageTracker.h"
#include "telemetry/EventTracker.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace cv {

// The state of one search, from the panel opening until an item runs or the panel closes. Main thread; only
// the menu read runs elsewhere.
class SearchViewModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        AccessibilityService& accessibilityService;
        UsageTracker& usage;
        EventTracker& events;
        MenuItemRunner& runner;
    };

    static constexpr std::chrono::milliseconds pressDelay{100};

    // Starts loading at once. `targetApp` none means the frontmost application at the time of reading.
    SearchViewModel(Services services, std::optional<RunningApplication> targetApp,
                    std::function<void()> onDismiss, QObject* parent = nullptr);

    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);  // also moves the selection back to the first result
    const QList<MenuItem>& menuItems() const { return menu_->items(); }
    // How the read ended, and the application it read; meaningful once loading has ended.
    MenuReadStatus readStatus() const { return readOutcome_.status; }
    const std::optional<RunningApplication>& readApplication() const { return readOutcome_.application; }
    // How the read ended, without its items (those are menuItems()).
    const MenuRead& readOutcome() const { return readOutcome_; }
    int selectedIndex() const { return selectedIndex_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<RunningApplication>& targetApp() const { return request_->targetApp; }

    // The ranked list for the current text, computed afresh on every call. Valid while this model lives.
    QList<RankedResult> filteredItems() const;

    void loadMenuItems();
    void moveSelection(int step);
    void executeSelected();
    void trackSearchExecuted(qsizetype resultCount);
    void executeItem(const MenuItem& item, qsizetype rank);

Q_SIGNALS:
    void searchTextChanged();
    void menuItemsChanged();
    void selectedIndexChanged();
    // The user stepped through the results (Up or Down), also when the selection stayed at an end.
    void selectionStepped();
    void isLoadingChanged();

private:
    struct LoadRequest {
        AccessibilityService* service;
        std::optional<RunningApplication> targetApp;
    };

    void finishLoading(std::shared_ptr<const PreparedMenu> menu, MenuRead outcome);
    void setSelectedIndex(int index);
    void setLoading(bool loading);

    Services services_;
    std::shared_ptr<const LoadRequest> request_;  // held weakly by the background read
    std::function<void()> onDismiss_;
    QString searchText_;
    std::shared_ptr<const PreparedMenu> menu_;
    MenuRead readOutcome_;
    int selectedIndex_ = 0;
    bool isLoading_ = true;
};

}  // namespace cv
