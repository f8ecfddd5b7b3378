#include "app/StatusMenu.h"

#include "app/LinuxTexts.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace cv {

namespace {

QAction* addItem(QMenu& menu, const QString& title, const std::function<void()>& action,
                 const QString& themedIcon = {}) {
    QAction* item = menu.addAction(platformText(title));
    if (!themedIcon.isEmpty()) {
        item->setIcon(QIcon::fromTheme(themedIcon));
    }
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
    const bool inactive = !state.hotkeyActive;
    const bool blocked =
        state.hotkeyActive && state.secureInputActive && state.mode == HotkeyMode::customShortcut;
    if (inactive || blocked) {
        menu->addSeparator();
    }
    if (inactive) {
        addItem(*menu, QStringLiteral("Hotkey inactive — grant Accessibility"),
                actions.openAccessibilitySettings, QStringLiteral("dialog-warning"));
    } else if (blocked) {
        addItem(*menu, QStringLiteral("Shortcut blocked by Secure Input"), actions.openSettings,
                QStringLiteral("changes-prevent"));
    }
    if (state.pendingUpdateVersion) {
        menu->addSeparator();
        addItem(*menu, QStringLiteral("Download Update — v") + *state.pendingUpdateVersion,
                actions.openUpdateDownload, QStringLiteral("go-down"));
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
