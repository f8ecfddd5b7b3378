#include "panel/PathElision.h"

#include <QStringList>

namespace cv {

QString elidedMenuPath(const QString& path, const QFontMetricsF& metrics, qreal width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(path)) {
        return path;
    }
    const QString separator = QStringLiteral(" → ");
    const QString ellipsis = QStringLiteral("…");
    const QStringList parts = path.split(separator);
    // The leading menus kept, as many as fit, with the item's own menu after the ellipsis.
    for (qsizetype leading = parts.size() - 2; leading >= 1; --leading) {
        const QString shown = QStringList(parts.mid(0, leading)).join(separator) + separator + ellipsis +
                              separator + parts.last();
        if (fits(shown)) {
            return shown;
        }
    }
    if (parts.size() > 1) {
        const QString last = ellipsis + separator + parts.last();
        if (fits(last)) {
            return last;
        }
    }
    return metrics.elidedText(path, Qt::ElideLeft, width);
}

}  // namespace cv
