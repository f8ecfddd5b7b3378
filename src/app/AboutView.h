#pragma once

#include "app/AboutContent.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace cv {

class LinkLabel;

// Opens a link outside the program (the default browser); injected so that tests see the address.
using UrlOpener = std::function<void(const QUrl&)>;

// The About window's content, top to bottom in one centred column: the icon, the name and version, the
// one-line description, a divider, the maker's credit with its link, the product page and web-site links, and
// the copyright notice; given more height than it needs, the column keeps its gaps and sits in the middle. It
// has no state; its links open through the opener. Without a maker's web site the credit is plain text and
// the row of links is not shown.
class AboutView : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconSize = 96;
    static constexpr int padding = 24;

    AboutView(const AboutContent& content, UrlOpener openUrl, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    LinkLabel* makeLink(const QString& text, const QUrl& url);
    // Fonts and colours by role, from the current desktop font and palette.
    void applyLook();

    UrlOpener openUrl_;
    QLabel* icon_;
    QLabel* name_;
    QLabel* version_;
    QLabel* description_;
    QWidget* divider_;
    QLabel* creditCaption_;
    QLabel* maker_;
    LinkLabel* makerLink_ = nullptr;
    LinkLabel* productLink_ = nullptr;
    LinkLabel* websiteLink_ = nullptr;
    QLabel* copyright_;
};

}  // namespace cv
