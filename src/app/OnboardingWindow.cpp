#include "app/OnboardingWindow.h"

#include "ui/WindowFrame.h"

#include "app/OnboardingView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace cv {

OnboardingWindow::OnboardingWindow(Accessibility& accessibility, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , accessibility_(accessibility)
    , clock_(clock)
    , view_(new OnboardingView(this)) {
    setWindowTitle(QStringLiteral("Welcome to Cindervault"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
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

void OnboardingWindow::showNoTrayNote(bool shown) {
    view_->setNoTrayNoteShown(shown);
    fitToContent();
}

}  // namespace cv
