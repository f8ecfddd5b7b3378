#pragma once

#include "panel/DeferredDelete.h"
#include "panel/LocalEventMonitor.h"
#include "panel/SearchPanel.h"
#include "platform/Clock.h"
#include "platform/RunningApplication.h"
#include "platform/WindowSystem.h"
#include "platform/Workspace.h"
#include "search/SearchViewModel.h"

#include <QObject>

#include <optional>

class QKeyEvent;
class QMouseEvent;

namespace cv {

// Builds one search panel with its view and search, routes the four navigation keys to the search, closes
// the panel on a click in another of this program's windows, and on closing gives the keyboard back to the
// application that was in front. Made for one opening: shown once, dismissed, then let go. Main thread.
class SearchPanelController : public QObject {
    Q_OBJECT
public:
    struct Services {
        SearchViewModel::Services search;
        Workspace& workspace;        // gives the keyboard back to the target
        WindowSystem& windowSystem;  // places the panel on every desktop, tells whether it can be translucent
        Clock& clock;                // times the view's delayed focus
    };

    // Nothing is shown yet. `targetApp` is the application to search and to give the keyboard back to;
    // none searches whatever is in front when the menus are read, and gives the keyboard to nobody.
    SearchPanelController(Services services, std::optional<RunningApplication> targetApp,
                          QObject* parent = nullptr);
    ~SearchPanelController() override;

    // Builds and shows the panel on the primary screen, and starts reading the menus. Does nothing without
    // a screen. Call once.
    void show();
    // Closes the panel and its search, and activates the target application again, on every call.
    void dismiss();

    // The panel while it is shown; null before show() and after dismiss().
    SearchPanel* panel() const { return panel_.get(); }
    // The search of the shown panel; null when none is shown.
    SearchViewModel* searchViewModel() const { return searchViewModel_.get(); }

Q_SIGNALS:
    // The panel went away (emitted once, by the dismiss() that took it down).
    void panelClosed();

private:
    LocalEventMonitor::Fate watchClick(const QMouseEvent& event);
    LocalEventMonitor::Fate routeKey(const QKeyEvent& event);

    // In the order of a panel's life; each may be let go from inside its own event handling.
    DeferredPointer<SearchPanel> panel_;
    Services services_;
    const std::optional<RunningApplication> targetApp_;
    DeferredPointer<LocalEventMonitor> clickMonitor_;
    DeferredPointer<LocalEventMonitor> keyMonitor_;
    DeferredPointer<SearchViewModel> searchViewModel_;
};

}  // namespace cv
