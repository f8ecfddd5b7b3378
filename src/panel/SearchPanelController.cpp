#include "panel/SearchPanelController.h"

#include "panel/PanelGeometry.h"
#include "panel/SearchView.h"
#include "util/Logging.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace cv {

SearchPanelController::SearchPanelController(Services services, std::optional<RunningApplication> targetApp,
                                             QObject* parent)
    : QObject(parent), services_(services), targetApp_(std::move(targetApp)) {}

// A controller let go while shown takes its panel, monitors and search with it, the panel first: its view
// reads the search while it lives.
SearchPanelController::~SearchPanelController() {
    if (panel_) {
        panel_->hide();
        panel_.reset();
    }
}

void SearchPanelController::show() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        qCWarning(lcPanel, "no screen to show the panel on");
        return;
    }
    const QRect frame = searchPanelFrame(screen->availableGeometry()).toRect();
    const auto backdrop = services_.windowSystem.isCompositing() ? SearchPanel::Backdrop::translucent
                                                                 : SearchPanel::Backdrop::opaque;
    DeferredPointer<SearchPanel> panel(new SearchPanel(frame, backdrop));

    QPointer<SearchPanelController> self(this);
    searchViewModel_.reset(new SearchViewModel(services_.search, targetApp_, [self] {
        if (self) {
            self->dismiss();
        }
    }));
    panel->setContentView(new SearchView(*searchViewModel_, services_.clock));
    connect(panel.get(), &SearchPanel::closeRequested, this, &SearchPanelController::dismiss);

    services_.windowSystem.showOnAllDesktops(panel->winId());
    panel->show();
    panel->raise();
    panel->activateWindow();

    clickMonitor_.reset(new LocalEventMonitor(QEvent::MouseButtonPress, [self](QEvent& event) {
        return self ? self->watchClick(static_cast<const QMouseEvent&>(event))
                    : LocalEventMonitor::Fate::passOn;
    }));
    keyMonitor_.reset(new LocalEventMonitor(QEvent::KeyPress, [self](QEvent& event) {
        return self ? self->routeKey(static_cast<const QKeyEvent&>(event)) : LocalEventMonitor::Fate::passOn;
    }));
    panel_ = std::move(panel);
}

LocalEventMonitor::Fate SearchPanelController::watchClick(const QMouseEvent& event) {
    if (panel_ && event.button() == Qt::LeftButton &&
        !QRectF(panel_->frameGeometry()).contains(event.globalPosition())) {
        dismiss();
    }
    return LocalEventMonitor::Fate::passOn;  // the click is delivered as usual
}

LocalEventMonitor::Fate SearchPanelController::routeKey(const QKeyEvent& event) {
    SearchViewModel* search = searchViewModel_.get();
    if (!search) {
        return LocalEventMonitor::Fate::passOn;
    }
    // Only these four; everything else, the keypad's Enter included, goes on to the search field.
    switch (event.key()) {
        case Qt::Key_Return:
            search->executeSelected();
            return LocalEventMonitor::Fate::swallow;
        case Qt::Key_Escape:
            dismiss();
            return LocalEventMonitor::Fate::swallow;
        case Qt::Key_Down:
            search->moveSelection(+1);
            return LocalEventMonitor::Fate::swallow;
        case Qt::Key_Up:
            search->moveSelection(-1);
            return LocalEventMonitor::Fate::swallow;
        default:
            return LocalEventMonitor::Fate::passOn;
    }
}

void SearchPanelController::dismiss() {
    clickMonitor_.reset();
    keyMonitor_.reset();
    const bool closing = panel_ != nullptr;
    if (panel_) {
        panel_->hide();
        panel_.reset();
    }
    searchViewModel_.reset();
    if (targetApp_) {
        services_.workspace.activate(*targetApp_);
    }
    if (closing) {
        Q_EMIT panelClosed();  // last: a receiver may let this controller go
    }
}

}  // namespace cv
