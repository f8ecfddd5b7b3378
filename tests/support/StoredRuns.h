#pragma once

#include "platform/linux/xdg/JsonPreferenceStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/Preferences.h"

namespace cv::testing {

// The runs of the menu item with `pathKey` stored in the user's preferences file, under whichever application
// key the application has.
inline qint64 storedRuns(const QString& pathKey) {
    JsonPreferenceStore store;
    const QVariantMap usage =
        Preferences(store).readDictionary(PreferenceKeys::menuItemUsage).value_or(QVariantMap());
    for (const QVariant& paths : usage) {
        if (paths.toMap().contains(pathKey)) {
            return paths.toMap().value(pathKey).toLongLong();
        }
    }
    return 0;
}

}  // namespace cv::testing
