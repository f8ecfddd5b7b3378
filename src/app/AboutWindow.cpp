#include "app/AboutWindow.h"

#include "ui/WindowFrame.h"

#include <QEvent>
#include <QVBoxLayout>

namespace cv {

AboutWindow::AboutWindow(const AboutContent& content, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , view_(new AboutView(content, std::move(openUrl), this)) {
    setWindowTitle(QStringLiteral("About Cindervault"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    fitToContent();
    // Centred from the start, so that whoever shows it (not only present()) shows it centred.
    centreOnPrimaryScreen(*this);
}

void AboutWindow::present() {
    presentCentred(*this);
}

void AboutWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitToContent();
    }
}

void AboutWindow::fitToContent() {
    fixSizeToContent(*this, *view_, windowWidth, minimumWindowHeight);
}

}  // namespace cv
