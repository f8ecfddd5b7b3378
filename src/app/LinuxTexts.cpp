#include "app/LinuxTexts.h"

#include "util/Logging.h"

#include <QHash>

namespace cv {

const QList<PlatformTextEntry>& linuxTexts() {
    // Key names follow the modifier mapping of the platform layer: Command is Ctrl, Option is Alt, Control is
    // Super. The accessibility "permission" is the desktop's accessibility support, which the request turns
    // on.
    static const QList<PlatformTextEntry> table{
        {QStringLiteral("⌘"), QStringLiteral("Ctrl")},
        {QStringLiteral("⌥"), QStringLiteral("Alt")},
        {QStringLiteral("⌃"), QStringLiteral("Super")},
        {QStringLiteral("⇧"), QStringLiteral("Shift")},
        {QStringLiteral("Double-tap ⌘ Command"), QStringLiteral("Double-tap Ctrl")},
        {QStringLiteral("Double-tap ⌥ Option"), QStringLiteral("Double-tap Alt")},
        {QStringLiteral("Switch to Double-tap ⌘ Command"), QStringLiteral("Switch to Double-tap Ctrl")},
        {QStringLiteral("Search and execute any menu item in the active app instantly.\n"
                        "Just double-tap ⌘ Command to get started."),
         QStringLiteral("Search and execute any menu item in the active app instantly.\n"
                        "Just double-tap Ctrl to get started.")},
        {QStringLiteral("System Settings"), QStringLiteral("Desktop Settings")},
        {QStringLiteral("Privacy & Security → Accessibility"), QStringLiteral("Accessibility Settings")},
        {QStringLiteral("Open System Settings"), QStringLiteral("Turn On Accessibility Support")},
        {QStringLiteral("Hide menu bar icon"), QStringLiteral("Hide tray icon")},
        {QStringLiteral("Hotkey inactive — grant Accessibility"),
         QStringLiteral("Hotkey inactive — turn on accessibility support")},
        {QStringLiteral(
             "Your hotkey still works. To reopen this window, launch Cindervault again from Finder, "
             "Spotlight, or Launchpad."),
         QStringLiteral("Your hotkey still works. To reopen this window, launch Cindervault again from your "
                        "desktop's application menu or launcher.")},
        {QStringLiteral(
             "Cindervault needs Accessibility permission to watch for your shortcut. If it is already "
             "ticked in System Settings, remove Cindervault with the − button and add it again — the "
             "permission goes stale when the app is replaced or updated."),
         QStringLiteral(
             "Cindervault needs the desktop's accessibility support to watch for your shortcut. Turn "
             "it on in the desktop's accessibility settings, then restart the applications whose "
             "menus you want to search.")},
        {QStringLiteral("Open Accessibility Settings"), QStringLiteral("Turn On Accessibility Support")},
        // Linux has no permission to grant: what matters is whether the accessibility bus lets menus be read.
        {QStringLiteral("Accessibility permission required"), QStringLiteral("Accessibility support is off")},
        {QStringLiteral("Accessibility permission granted!"), QStringLiteral("Ready to read menus")},
        {QStringLiteral("Cindervault needs Accessibility access to read menu items from other apps."),
         QStringLiteral("Cindervault reads other applications' menus through the desktop's accessibility "
                        "support.")},
        {QStringLiteral("Continue Without Permission"), QStringLiteral("Continue Anyway")},
        {QStringLiteral(
             "Another app has Secure Input turned on. macOS then hides every keypress from other apps, so no "
             "custom shortcut can fire — this is not something Cindervault can work around. It usually "
             "clears when you close the password field that started it, or quit the app holding it. "
             "Double-tap activation is unaffected and works right now."),
         QStringLiteral(
             "Another app has Secure Input turned on. The desktop then hides every keypress from other apps, "
             "so no custom shortcut can fire — this is not something Cindervault can work around. It "
             "usually clears when you close the password field that started it, or quit the app holding "
             "it. Double-tap activation is unaffected and works right now.")},
    };
    return table;
}

QString platformText(const QString& macText) {
#if defined(Q_OS_MACOS)
    return macText;
#else
    static const QHash<QString, QString> byMacText = [] {
        QHash<QString, QString> map;
        for (const PlatformTextEntry& entry : linuxTexts()) {
            map.insert(entry.mac, entry.linuxText);
        }
        return map;
    }();
    const auto found = byMacText.constFind(macText);
    if (found == byMacText.cend()) {
        qCWarning(lcApp, "no Linux form of the text \"%s\"", qUtf8Printable(macText));
        return macText;
    }
    return *found;
#endif
}

QString accessibilityRestartNote() {
#if defined(Q_OS_MACOS)
    return {};
#else
    return QStringLiteral(
        "Applications that were already running must be restarted before Cindervault can "
        "see their menus.");
#endif
}

}  // namespace cv
