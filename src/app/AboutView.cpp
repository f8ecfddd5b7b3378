#include "app/AboutView.h"

#include "ui/AppIcons.h"
#include "ui/Labels.h"
#include "ui/LinkLabel.h"
#include "ui/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace cv {

namespace {

constexpr int spacing = 16;
constexpr int nameSpacing = 4;
constexpr int creditSpacing = 6;
constexpr int linkSpacing = 16;
constexpr int dividerInset = 40;
constexpr int copyrightExtraSpace = 4;

// Two items stacked `gap` apart, centred.
QVBoxLayout* pair(QWidget* first, QWidget* second, int gap) {
    auto* column = new QVBoxLayout;
    column->setSpacing(gap);
    column->addWidget(first, 0, Qt::AlignHCenter);
    column->addWidget(second, 0, Qt::AlignHCenter);
    return column;
}

}  // namespace

AboutView::AboutView(const AboutContent& content, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent)
    , openUrl_(std::move(openUrl))
    , icon_(new QLabel(this))
    , name_(centredLabel(content.appName, this))
    , version_(centredLabel(content.versionLine(), this))
    , description_(centredLabel(QStringLiteral("Find any menu item instantly."), this))
    , divider_(new QWidget(this))
    , creditCaption_(centredLabel(QStringLiteral("Brought to you by"), this))
    , maker_(content.makerUrl.isEmpty() ? centredLabel(content.makerName, this)
                                        : makeLink(content.makerName, content.makerUrl))
    , copyright_(centredLabel(content.copyrightNotice(), this)) {
    makerLink_ = qobject_cast<LinkLabel*>(maker_);
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setAccessibleName({});
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // Height beyond the content's (the window's minimum) goes above and below the column: given to the
    // labels, it would open uneven gaps around their centred texts.
    column->addStretch(1);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addLayout(pair(name_, version_, nameSpacing));
    column->addWidget(description_);

    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(dividerInset, 0, dividerInset, 0);
    dividerRow->addWidget(divider_);
    column->addLayout(dividerRow);

    column->addLayout(pair(creditCaption_, maker_, creditSpacing));
    if (!content.makerUrl.isEmpty()) {
        productLink_ = makeLink(QStringLiteral("Product page"), content.productUrl);
        websiteLink_ = makeLink(QStringLiteral("Website"), content.makerUrl);
        auto* links = new QHBoxLayout;
        links->setSpacing(linkSpacing);
        links->addStretch(1);
        links->addWidget(productLink_);
        links->addWidget(websiteLink_);
        links->addStretch(1);
        column->addLayout(links);
    }
    column->addSpacing(copyrightExtraSpace);
    column->addWidget(copyright_);
    column->addStretch(1);
    applyLook();
}

LinkLabel* AboutView::makeLink(const QString& text, const QUrl& url) {
    auto* link = new LinkLabel(text, this);
    connect(link, &LinkLabel::activated, this, [this, url] {
        if (openUrl_) {
            openUrl_(url);
        }
    });
    return link;
}

void AboutView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        applyLook();
    }
}

void AboutView::applyLook() {
    const QFont base = font();
    const QPalette colors = palette();
    const QColor primary = roleColor(ColorRole::Primary, colors);
    const QColor secondary = roleColor(ColorRole::Secondary, colors);
    const QColor linkColor = roleColor(ColorRole::Link, colors);

    icon_->setPixmap(appIcon(AppIcon::Application).pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    QFont nameFont = roleFont(TextRole::Title, base);
    nameFont.setWeight(QFont::DemiBold);
    setLabelLook(*name_, nameFont, primary);
    setLabelLook(*version_, roleFont(TextRole::Callout, base), secondary);
    setLabelLook(*description_, roleFont(TextRole::Subheadline, base), secondary);
    setLabelLook(*creditCaption_, roleFont(TextRole::Caption, base), secondary);
    if (makerLink_) {
        makerLink_->setLook(roleFont(TextRole::Headline, base), linkColor);
    } else {
        setLabelLook(*maker_, roleFont(TextRole::Headline, base), primary);
    }
    for (LinkLabel* link : {productLink_, websiteLink_}) {
        if (link) {
            link->setLook(roleFont(TextRole::Caption, base), linkColor);
        }
    }
    setLabelLook(*copyright_, roleFont(TextRole::Caption2, base), roleColor(ColorRole::Tertiary, colors));

    QPalette line;
    line.setColor(QPalette::Window, roleColor(ColorRole::Separator, colors));
    divider_->setPalette(line);
}

}  // namespace cv
