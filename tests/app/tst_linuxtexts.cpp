#include "app/LinuxTexts.h"
#include "support/ForeignWording.h"

#include <QSet>
#include <QTest>

using namespace cv;
using namespace cv::testing;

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
        row("Accessibility permission granted!", "Ready to read menus");
        row("Accessibility permission required", "Accessibility support is off");
    }
    void linuxForm() {
        QFETCH(QString, mac);
        QFETCH(QString, linuxForm);
        QCOMPARE(platformText(mac), linuxForm);
    }

    // A text without a Linux form is never passed off silently: the lookup says so (and the window tests
    // fail on it). A table text inside a longer one is not in the table.
    void aTextWithoutALinuxFormIsLogged_data() {
        QTest::addColumn<QString>("mac");
        QTest::newRow("not in the table") << QStringLiteral("Get Started");
        QTest::newRow("a table text inside a longer one") << QStringLiteral("Press ⌘");
    }
    void aTextWithoutALinuxFormIsLogged() {
        QFETCH(QString, mac);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("no Linux form of the text \"%1\"").arg(mac)));
        QCOMPARE(platformText(mac), mac);
    }

    // A second entry for one text would be shadowed by the first; a Linux form must name no macOS thing.
    void tableIsConsistent() {
        QSet<QString> seen;
        for (const PlatformTextEntry& entry : linuxTexts()) {
            QVERIFY2(!seen.contains(entry.mac), qPrintable(entry.mac));
            seen.insert(entry.mac);
            QVERIFY2(foreignWordingIn(entry.linuxText).isEmpty(), qPrintable(entry.linuxText));
        }
    }

    // The list of another platform's wordings finds them, and leaves the Linux desktop's own names alone.
    void foreignWordingIsFound_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("foreign");
        const auto row = [](const char* text, bool foreign) {
            QTest::newRow(text) << QString::fromUtf8(text) << foreign;
        };
        row("Just double-tap ⌘ Command to get started.", true);
        row("Double-tap Option", true);
        row("Shift-⇧", true);
        row("Open System Settings", true);
        row("Accessibility permission granted!", true);
        row("Hide menu bar icon", true);
        row("launch Cindervault again from Finder, Spotlight, or Launchpad", true);
        row("Keep it in the Dock", true);
        row("Double-tap Ctrl", false);
        row("System Settings → Workspace → Shortcuts → Shortcuts → Add Command…, command “x”", false);
        row("galculator has no menu bar", false);
        row("Options", false);
    }
    void foreignWordingIsFound() {
        QFETCH(QString, text);
        QFETCH(bool, foreign);
        QCOMPARE(!foreignWordingIn(text).isEmpty(), foreign);
    }
};

QTEST_GUILESS_MAIN(LinuxTextsTest)
#include "tst_linuxtexts.moc"
