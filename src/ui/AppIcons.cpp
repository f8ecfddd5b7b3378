#include "ui/AppIcons.h"

#include "util/Logging.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace cv {

namespace {

// Tray, menu, window and launcher sizes; QIcon scales the nearest one for any other request.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 192, 256};

QIcon renderedIcon(const QString& resource) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) {
        qCWarning(lcApp) << "icon" << resource << "could not be read";
        return {};
    }
    QIcon icon;
    for (int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QString appIconResource(AppIcon icon) {
    switch (icon) {
        case AppIcon::Application:
            return QStringLiteral(":/icons/cindervault.svg");
        case AppIcon::Tray:
            return QStringLiteral(":/icons/cindervault-tray.svg");
        case AppIcon::TrayUpdate:
            return QStringLiteral(":/icons/cindervault-tray-update.svg");
    }
    return {};
}

QIcon appIcon(AppIcon icon) {
    QIcon ours = renderedIcon(appIconResource(icon));
    if (icon == AppIcon::Application) {
        return QIcon::fromTheme(QStringLiteral("cindervault"), ours);
    }
    return ours;
}

}  // namespace cv
