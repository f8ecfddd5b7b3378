#include "menu/MenuItem.h"

#include <QHashFunctions>

namespace cv {

QString menuPathKey(const QStringList& menuPath) {
    return menuPath.join(menuPathSeparator);
}

QString applicationKey(const std::optional<QString>& bundleIdentifier) {
    return bundleIdentifier.value_or(QStringLiteral("unknown"));
}

QString MenuItem::pathKey() const {
    return menuPathKey(menuPath);
}

QString MenuItem::applicationKey() const {
    return cv::applicationKey(appBundleID);
}

size_t qHash(const MenuItem& item, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.title);
    seed = combine(seed, item.menuPath.size());
    for (const QString& entry : item.menuPath) {
        seed = combine(seed, entry);
    }
    return combine(seed, item.appName);
}

}  // namespace cv
