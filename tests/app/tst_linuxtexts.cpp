#include "app/LinuxTexts.h"

#include <QSet>
#include <QTest>

using namespace cv;

class LinuxTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linuxForm_data() {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("linuxForm");
        const auto row = [](const char* mac, const char* linuxForm) {
            QTest::newRow(mac) << QString::fromUtf8(mac) << QString::fromUtf8(linuxForm);
        };
        row("⌘", "Ctrl");
        row("⌥", "Alt");
        row("⌃", "Super");
        row("⇧", "Shift");
        row("Double-tap ⌘ Command", "Double-tap Ctrl");
        row("Double-tap ⌥ Option", "Double-tap Alt");
        row("Switch to Double-tap ⌘ Command", "Switch to Double-tap Ctrl");
        row("Search and execute any menu item in the active app instantly.\nJust double-tap ⌘ Command to get "
            "started.",
            "Search and execute any menu item in the active app instantly.\nJust double-tap Ctrl to get "
            "started.");
        row("System Settings", "Desktop Settings");
        row("Privacy & Security → Accessibility", "Accessibility Settings");
        row("Open System Settings", "Turn On Accessibility Support");
        row("Hide menu bar icon", "Hide tray icon");
        row("Your hotkey still works. To reopen this window, launch Cindervault again from Finder, "
            "Spotlight, or "
            "Launchpad.",
            "Your hotkey still works. To reopen this window, launch Cindervault again from your desktop's "
            "application menu or launcher.");
        row("Cindervault needs Accessibility permission to watch for your shortcut. If it is already ticked "
            "in "
            "System Settings, remove Cindervault with the − button and add it again — the permission goes "
            "stale "
            "when the app is replaced or updated.",
            "Cindervault needs the desktop's accessibility support to watch for your shortcut. Turn it on in "
            "the "
            "desktop's accessibility settings, then restart the applications whose menus you want to "
            "search.");
        // Texts that name nothing of macOS pass unchanged, as does a table text inside a longer one.
        row("Get Started", "Get Started");
        row("Welcome to Cindervault", "Welcome to Cindervault");
        row("Accessibility permission granted!", "Ready to read menus");
        row("Accessibility permission required", "Accessibility support is off");
        row("Press ⌘", "Press ⌘");
        row("", "");
    }
    void linuxForm() {
        QFETCH(QString, mac);
        QFETCH(QString, linuxForm);
        QCOMPARE(platformText(mac), linuxForm);
    }

    // A second entry for one text would be shadowed by the first; a Linux form must name no macOS thing.
    void tableIsConsistent() {
        QSet<QString> seen;
        for (const PlatformTextEntry& entry : linuxTexts()) {
            QVERIFY2(!seen.contains(entry.mac), qPrintable(entry.mac));
            seen.insert(entry.mac);
            for (const char* macWord :
                 {"⌘", "⌥", "⌃", "⇧", "System Settings", "Finder", "menu bar", "Command", "ermission"}) {
                QVERIFY2(!entry.linuxText.contains(QString::fromUtf8(macWord)), qPrintable(entry.linuxText));
            }
        }
    }
};

QTEST_GUILESS_MAIN(LinuxTextsTest)
#include "tst_linuxtexts.moc"
