#include "app/OnboardingWindow.h"

#include "ui/WindowFrame.h"

#include "app/DesktopShortcutRow.h"
#include "app/OnboardingView.h"
#include "app/PanelOpeningTexts.h"

#include <QEvent>
#include <QVBoxLayout>

namespace cv {

OnboardingWindow::OnboardingWindow(Accessibility& accessibility, Clock& clock, PanelActivation* activation,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , accessibility_(accessibility)
    , clock_(clock)
    , view_(new OnboardingView(this))
    , activation_(activation) {
    setWindowTitle(QStringLiteral("Welcome to Cindervault"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    if (activation_) {
        // Where nothing else opens the panel in a Wayland session, GNOME's shortcut is set up right here.
        DesktopKeyBinding* gnome = activation_->gnomeShortcut();
        if (gnome && activation_->session().wayland) {
            desktopShortcutRow_ = new DesktopShortcutRow(*gnome);
            view_->setSetUpRow(desktopShortcutRow_);
            connect(desktopShortcutRow_, &DesktopShortcutRow::keyChanged, activation_,
                    &PanelActivation::refresh);
        }
        connect(activation_, &PanelActivation::changed, this, &OnboardingWindow::showActivation);
        showActivation();
    }
    fitToContent();

    connect(view_, &OnboardingView::permissionRequestClicked, this, &OnboardingWindow::requestPermission);
    connect(view_, &OnboardingView::completeClicked, this, &OnboardingWindow::completed);
    scheduleCheck();
}

void OnboardingWindow::present() {
    presentCentred(*this);
}

void OnboardingWindow::scheduleCheck() {
    // Re-armed after each check rather than repeating, so that a slow answer never piles up checks. The
    // clock drops the work once this window is gone.
    clock_.callAfter(permissionCheckInterval, this, [this] {
        view_->setHasPermission(accessibility_.isProcessTrusted());
        scheduleCheck();
    });
}

void OnboardingWindow::requestPermission() {
    // Only asks; the next check shows a granted permission.
    accessibility_.requestTrust();
    view_->setRestartNoteWhenGranted(true);
}

void OnboardingWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitToContent();
    }
}

void OnboardingWindow::fitToContent() {
    fixSizeToContent(*this, *view_, windowWidth, minimumWindowHeight);
}

void OnboardingWindow::showActivation() {
    view_->setIntroduction(firstRunIntroduction(activation_->current()));
    fitToContent();
}

void OnboardingWindow::showNoTrayNote(bool shown) {
    view_->setNoTrayNoteShown(shown);
    fitToContent();
}

}  // namespace cv
