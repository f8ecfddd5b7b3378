#pragma once

#include <QFontMetricsF>
#include <QString>

namespace cv {

// A menu path ("Format → Text → Case") as it fits `width`: whole where it fits; else with submenus left out
// from the middle ("Format → … → Case"), so that the item's own menu, which tells one match from another,
// stays; else only that menu ("… → Case"), cut at its start when even that is too wide.
QString elidedMenuPath(const QString& path, const QFontMetricsF& metrics, qreal width);

}  // namespace cv
