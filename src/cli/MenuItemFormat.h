#pragma once

#include "menu/MenuItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cv::cli {

// A menu item as the command line prints it, with the score of a search.
struct PrintedItem {
    const MenuItem* item = nullptr;
    std::optional<qint64> score;
};

// One line an item: "[score  ]File → Export → PDF…  Ctrl+Shift+E  (disabled)".
QString formatLines(const QList<PrintedItem>& items);
// A JSON array of {title, path, shortcut, enabled, app, bundleId[, score]}.
QByteArray formatJson(const QList<PrintedItem>& items);

// A path typed by the user, "File → Save" or "File > Save", as the path key it names.
QString normalizedPathKey(const QString& typed);

}  // namespace cv::cli
