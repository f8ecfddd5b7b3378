#include "app/StatusMenu.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QStyle>

namespace cv {

namespace {

// The desktop's icon of that name; where its theme has none (or there is no theme), the one Qt's style draws.
QIcon themedIconOr(const QString& name, QStyle::StandardPixmap fallback) {
    QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

QAction* addItem(QMenu& menu, const QString& title, const std::function<void()>& action,
                 const QIcon& icon = {}) {
    QAction* item = menu.addAction(title);
    item->setIcon(icon);
    QObject::connect(item, &QAction::triggered, &menu, [action] {
        if (action) {
            action();
        }
    });
    return item;
}

}  // namespace

QMenu* buildStatusMenu(const StatusMenuState& state, const StatusMenuActions& actions) {
    auto* menu = new QMenu;
    addItem(*menu, QStringLiteral("Search Menus…"), actions.toggleSearchPanel);
    const std::optional<OpeningWarning>& warning = state.openingWarning;
    const bool blocked = !warning && state.secureInputActive && state.mode == HotkeyMode::customShortcut;
    if (warning || blocked) {
        menu->addSeparator();
    }
    if (warning) {
        addItem(*menu, warning->text,
                warning->fix == OpeningWarning::Fix::accessibilitySettings ? actions.openAccessibilitySettings
                                                                           : actions.openSettings,
                themedIconOr(QStringLiteral("dialog-warning"), QStyle::SP_MessageBoxWarning));
    } else if (blocked) {
        addItem(*menu, QStringLiteral("Shortcut blocked by Secure Input"), actions.openSettings,
                themedIconOr(QStringLiteral("changes-prevent"), QStyle::SP_MessageBoxWarning));
    }
    if (state.pendingUpdateVersion) {
        menu->addSeparator();
        addItem(*menu, QStringLiteral("Download Update — v") + *state.pendingUpdateVersion,
                actions.openUpdateDownload, themedIconOr(QStringLiteral("go-down"), QStyle::SP_ArrowDown));
    }
    menu->addSeparator();
    // No key beside an item: a tray's menu belongs to the desktop's panel, where no key of ours works, and a
    // key shown there reads as a global one.
    addItem(*menu, QStringLiteral("Settings…"), actions.openSettings);
    addItem(*menu, QStringLiteral("About Cindervault"), actions.openAbout);
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Quit Cindervault"), actions.quitApp);
    return menu;
}

}  // namespace cv
