#pragma once

#include "menu/MenuTreeItems.h"
#include "platform/linux/menumodel/GtkMenuModelSource.h"
#include "startup/X11GtkMenuLookup.h"

#include <QStringList>

#include <future>

namespace cv::testing {

// Runs `work` on a thread of its own and returns its result: the main thread never waits on the bus.
template <typename Work>
auto offMainThread(Work work) {
    return std::async(std::launch::async, std::move(work)).get();
}

// The source's read of `pid` as the runnable items the program lists; empty when it read nothing.
inline QList<MenuItem> gtkMenuItems(GtkMenuModelSource& source, pid_t pid) {
    const RunningApplication app{pid, QStringLiteral("App"), std::nullopt};
    const auto read = offMainThread([&] { return source.readMenuTree(app); });
    if (const auto* tree = std::get_if<MenuTree>(&read)) {
        return MenuTreeItems::of(*tree, app, {0, ShortcutStyle::Desktop}).items;
    }
    return {};
}

// "File → Print  Ctrl+P  (disabled)": an item as `cindervault menus` prints it.
inline QString listed(const QStringList& path, const std::optional<QString>& shortcut, bool enabled) {
    QString line = path.join(QStringLiteral(" → "));
    if (shortcut) {
        line += QStringLiteral("  ") + *shortcut;
    }
    if (!enabled) {
        line += QStringLiteral("  (disabled)");
    }
    return line;
}

inline QStringList listing(const QList<MenuItem>& items) {
    QStringList lines;
    for (const MenuItem& item : items) {
        lines.append(listed(item.menuPath, item.shortcut, item.isEnabled));
    }
    return lines;
}

}  // namespace cv::testing
