#pragma once

#include "menu/MenuItem.h"

namespace cv::testing {

// A menu item without an element, from its path ("File → Export → PDF…").
inline MenuItem makeItem(const QString& pathKey,
                         const std::optional<QString>& bundleID = QStringLiteral("org.editor"),
                         const std::optional<QString>& shortcut = std::nullopt) {
    const QStringList path = pathKey.split(QStringLiteral(" → "));
    return MenuItem{QUuid::createUuid(),      path.last(), path, shortcut, true,
                    QStringLiteral("Editor"), bundleID,    {}};
}

}  // namespace cv::testing
