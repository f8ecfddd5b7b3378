#pragma once

#include "platform/Accessibility.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace cv {

// One runnable menu command of another application. A value: copies share the element handle. Identity is
// `id`; equality and hashing look only at the title, the path and the application name.
struct MenuItem {
    QUuid id;
    QString title;
    QStringList menuPath;  // menu-bar title, submenu titles, the item's own title last
    std::optional<QString> shortcut;
    bool isEnabled = false;
    QString appName;
    std::optional<QString> appBundleID;
    ElementRef axElement;
    QStringList formerAppBundleIDs = {};  // see RunningApplication::formerBundleIdentifiers

    // The usage-history keys of this item: its path's, its application's, and those its application had
    // before (a count stored under one of these is its application's until the application's own key has
    // counts).
    QString pathKey() const;
    QString applicationKey() const;
    QStringList formerApplicationKeys() const { return formerAppBundleIDs; }

    friend bool operator==(const MenuItem& a, const MenuItem& b) {
        return a.title == b.title && a.menuPath == b.menuPath && a.appName == b.appName;
    }
};

size_t qHash(const MenuItem& item, size_t seed = 0) noexcept;

// What joins the titles of a menu path in its key.
inline constexpr QStringView menuPathSeparator = u" → ";
// The usage-history key of a menu path: its titles joined with menuPathSeparator.
QString menuPathKey(const QStringList& menuPath);
// The usage-history key of an application: its bundle identifier, or "unknown".
QString applicationKey(const std::optional<QString>& bundleIdentifier);

}  // namespace cv

Q_DECLARE_METATYPE(cv::MenuItem)
