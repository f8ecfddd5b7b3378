// The dbusmenu source against real applications from Debian under our test registrar
// (tests/fixtures/menu_registrar.py): KWrite (Qt 5, KDE Frameworks), whose submenus are filled only as they
// open, read, pressed and made to open a modal dialog; and Firefox, which exports its menus when its
// global-menu preference is on and libdbusmenu-gtk3 is installed, and else exports nothing.
#include "menu/AccessibilityService.h"
#include "menu/MenuItemPress.h"
#include "menu/MenuTreeItems.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/dbusmenu/DbusmenuSource.h"
#include "platform/linux/x11/X11TopWindowLookup.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"
#include "support/MenuRegistrar.h"
#include "support/ShellOutput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;
using namespace cv::testing;

namespace {

using namespace std::chrono_literals;

QStringList pathKeys(const QList<MenuItem>& items) {
    QStringList keys;
    for (const MenuItem& item : items) {
        keys.append(item.pathKey());
    }
    return keys;
}

QStringList listing(const QList<MenuItem>& items) {
    QStringList lines;
    for (const MenuItem& item : items) {
        lines.append(item.shortcut ? item.pathKey() + QStringLiteral("  ") + *item.shortcut : item.pathKey());
    }
    return lines;
}

// The service, path and id of an item the source read, from its handle's identity.
struct ItemAddress {
    QString service;
    QString path;
    int id = 0;
};
ItemAddress addressOf(const MenuItem& item) {
    const QStringList parts = QString::fromUtf8(item.axElement->identity()).split(QLatin1Char('\n'));
    return parts.size() == 4 && parts[0] == QStringLiteral("dbusmenu")
               ? ItemAddress{parts[1], parts[2], parts[3].toInt()}
               : ItemAddress{};
}

// A property of the item as the application holds it now.
QVariant propertyNow(const ItemAddress& item, const QString& name) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(item.service, item.path, QStringLiteral("com.canonical.dbusmenu"),
                                       QStringLiteral("GetGroupProperties"));
    call.setArguments({QVariant::fromValue(QList<int>{item.id}), QStringList{name}});
    const QDBusMessage reply =
        onWorkerThread([call] { return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000); });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    QVariant value;
    list.beginArray();
    while (!list.atEnd()) {
        int id = 0;
        QVariantMap properties;
        list.beginStructure();
        list >> id >> properties;
        list.endStructure();
        if (id == item.id) {
            value = properties.value(name);
        }
    }
    list.endArray();
    return value;
}

}  // namespace

class DbusmenuApplicationsIntegrationTest : public QObject {
    Q_OBJECT
private:
    FakeWorkspace workspace;
    ManualClock clock;
    AtspiAccessibility accessibility;

    MenuRead readThroughTheBus(pid_t pid) {
        return onWorkerThread([&] {
            AccessibilityService service(accessibility, workspace, clock);
            return service.readMenuItems(RunningApplication{pid, QStringLiteral("kwrite"), std::nullopt});
        });
    }
    MenuRead readThroughTheReader(DbusmenuSource& source, pid_t pid) {
        return onWorkerThread([&] {
            AccessibilityService service(accessibility, workspace, clock, AccessibilityService::Options{},
                                         AccessibilityService::Sources{{}, {&source}});
            return service.readMenuItems(RunningApplication{pid, QStringLiteral("kwrite"), std::nullopt});
        });
    }

    // KWrite on a document, started under the registrar, once its document's menus are built.
    std::unique_ptr<LaunchedApplication> startKWrite(const QTemporaryDir& scratch) {
        const QString document = scratch.filePath(QStringLiteral("notes.txt"));
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly) || file.write("hello\n") != 6) {
            return nullptr;
        }
        file.close();
        auto kwrite = std::make_unique<LaunchedApplication>(QStringLiteral("kwrite"), QStringList{document});
        // Its document's menus (Tools among them) are built a moment after its window.
        const bool built = LaunchedApplication::waitFor(
            [&] {
                return pathKeys(readThroughTheBus(kwrite->pid()).items)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Tools → "));
            },
            30s);
        return built ? std::move(kwrite) : nullptr;
    }

private Q_SLOTS:
    // KWrite fills some submenus (Tools → Mode, Highlighting, ...) only as they open: the accessibility bus's
    // read, made first, misses them and counts them as not filled; the source shows them to KWrite as a
    // desktop would before opening them, and reads them.
    void kwritesSubmenusFilledOnOpeningAreRead() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        QTemporaryDir scratch;
        const std::unique_ptr<LaunchedApplication> kwrite = startKWrite(scratch);
        QVERIFY(kwrite);
        const MenuRead bus = readThroughTheBus(kwrite->pid());
        QVERIFY(bus.unfilledMenus >= 3);
        QVERIFY(!pathKeys(bus.items).join(QLatin1Char('\n')).contains(QStringLiteral("Tools → Mode → ")));

        DbusmenuSource source(x11TopWindowLookup());
        QElapsedTimer timer;
        timer.start();
        const std::variant<MenuTree, AXError> read = readTree(source, kwrite->pid());
        qInfo("the source's read of KWrite: %lld ms", timer.elapsed());
        const MenuTreeItems own = itemsOf(read, kwrite->pid());
        QCOMPARE(own.status, MenuReadStatus::Complete);
        const QStringList ownKeys = pathKeys(own.items);
        QVERIFY(ownKeys.join(QLatin1Char('\n')).contains(QStringLiteral("Tools → Mode → ")));
        QVERIFY(ownKeys.join(QLatin1Char('\n')).contains(QStringLiteral("Tools → Highlighting → ")));
        qInfo(
            "KWrite: accessibility bus %lld items (%d menus not filled), dbusmenu %lld items (%d menus still "
            "empty)",
            qint64(bus.items.size()), bus.unfilledMenus, qint64(own.items.size()), own.unfilledMenus);
        QVERIFY(own.items.size() > bus.items.size() + 100);

        // What the bus lists, the source lists too, with the same shortcut: the two readers agree on each
        // item.
        QSet<QString> ownLines;
        for (const QString& line : listing(own.items)) {
            ownLines.insert(line);
        }
        QStringList missing;
        for (const QString& line : listing(bus.items)) {
            if (!ownLines.contains(line)) {
                missing.append(line);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));

        // The reader asks both, and keeps the one with the most items.
        const MenuRead chosen = readThroughTheReader(source, kwrite->pid());
        qInfo("the reader's choice for KWrite: %s, %lld items", qPrintable(chosen.source),
              qint64(chosen.items.size()));
        // Once shown, KWrite keeps its submenus filled: the bus then lists them as well, and on a tie the
        // reader keeps the bus. Either way every item is listed.
        QCOMPARE(chosen.items.size(), own.items.size());
    }

    // A press runs the item in KWrite: Settings → Show Statusbar turns its check mark (KWrite's own state)
    // off. File → Open… runs a modal file dialog: the press returns at once all the same, the dialog takes a
    // real Escape and closes, and KWrite answers again, reads and presses alike (the check mark on again).
    void kwritesItemsTakeEffectAndADialogTheyOpenTakesKeys() {
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        QTemporaryDir scratch;
        const std::unique_ptr<LaunchedApplication> kwrite = startKWrite(scratch);
        QVERIFY(kwrite);
        DbusmenuSource source(x11TopWindowLookup());
        const MenuTreeItems items = itemsOf(readTree(source, kwrite->pid()), kwrite->pid());
        const MenuItem* statusbar = itemAt(items.items, QStringLiteral("Settings → Show Statusbar"));
        QVERIFY(statusbar);
        const ItemAddress address = addressOf(*statusbar);
        QCOMPARE(propertyNow(address, QStringLiteral("toggle-state")).toInt(), 1);
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*statusbar, accessibility); }),
                 PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return propertyNow(address, QStringLiteral("toggle-state")).toInt() == 0; }));

        const MenuItem* open = itemAt(items.items, QStringLiteral("File → Open..."));
        QVERIFY(open);
        const QString dialogs =
            QStringLiteral("xdotool search --all --onlyvisible --pid %1 --name 'Open File'")
                .arg(kwrite->pid());
        QVERIFY2(shellOutput(dialogs).isEmpty(),
                 qPrintable(shellOutput(
                     QStringLiteral("for w in $(%1); do xdotool getwindowname $w; done").arg(dialogs))));

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*open, accessibility); }),
                 PressOutcome::Pressed);
        qInfo("the press of File → Open…: %lld ms", timer.elapsed());
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(LaunchedApplication::waitFor([&] { return !shellOutput(dialogs).isEmpty(); }, 15s));
        timer.restart();
        const std::variant<MenuTree, AXError> meanwhile = readTree(source, kwrite->pid());
        qInfo("a read while the dialog is up: %s, %lld ms",
              std::holds_alternative<MenuTree>(meanwhile) ? "answered" : "not answered", timer.elapsed());

        shellOutput(QStringLiteral("xdotool windowactivate --sync $(%1 | head -n 1)").arg(dialogs));
        shellOutput(QStringLiteral("xdotool key Escape"));
        QVERIFY(LaunchedApplication::waitFor([&] { return shellOutput(dialogs).isEmpty(); }));
        QVERIFY(LaunchedApplication::waitFor([&] {
            return pathKeys(itemsOf(readTree(source, kwrite->pid()), kwrite->pid()).items)
                .contains(QStringLiteral("File → Open..."));
        }));
        const MenuTreeItems after = itemsOf(readTree(source, kwrite->pid()), kwrite->pid());
        const MenuItem* again = itemAt(after.items, QStringLiteral("Settings → Show Statusbar"));
        QVERIFY(again);
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*again, accessibility); }),
                 PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return propertyNow(address, QStringLiteral("toggle-state")).toInt() == 1; }));
    }

    // Debian's Firefox exports its menus through libdbusmenu-gtk3, loaded when it is installed, and only with
    // widget.gtk.global-menu.enabled on (off by default): then they are read; else it registers nothing and
    // the source says it has nothing for Firefox.
    void firefoxUnderTheRegistrar_data() {
        QTest::addColumn<bool>("globalMenu");
        QTest::newRow("global menu on") << true;
        QTest::newRow("by default") << false;
    }
    void firefoxUnderTheRegistrar() {
        QFETCH(bool, globalMenu);
        if (!QFile::exists(QStringLiteral("/usr/bin/firefox-esr"))) {
            QSKIP("firefox-esr is not installed");
        }
        const bool libraryThere =
            QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/libdbusmenu-gtk3.so.4"));
        MenuRegistrar registrar;
        QVERIFY(registrar.ready());
        QTemporaryDir profile;
        QFile prefs(profile.filePath(QStringLiteral("user.js")));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(globalMenu ? "user_pref(\"widget.gtk.global-menu.enabled\", true);\n" : "");
        prefs.close();
        LaunchedApplication firefox(QStringLiteral("/usr/bin/firefox-esr"),
                                    {QStringLiteral("--no-remote"), QStringLiteral("--profile"),
                                     profile.path(), QStringLiteral("about:blank")});
        QVERIFY(
            LaunchedApplication::waitFor([&] { return !visibleWindowsOf(firefox.pid()).isEmpty(); }, 40s));
        DbusmenuSource source(x11TopWindowLookup());
        const auto registered = [&] {
            return onWorkerThread([&] { return source.registeredProcesses(); }).contains(firefox.pid());
        };
        if (!globalMenu || !libraryThere) {
            // Where it exports its menus it registers them as its window shows (within a second here): it
            // does not register them in three.
            QVERIFY(!LaunchedApplication::waitFor(registered, 3s));
            const std::variant<MenuTree, AXError> read = readTree(source, firefox.pid());
            QCOMPARE(std::get<AXError>(read), AXError::NoValue);
            qInfo("Firefox%s: nothing registered; the source has nothing for it",
                  libraryThere ? "" : " without libdbusmenu-gtk3");
            return;
        }
        QVERIFY(LaunchedApplication::waitFor(registered, 15s));
        MenuTreeItems items;
        QVERIFY(LaunchedApplication::waitFor(
            [&] {
                items = itemsOf(readTree(source, firefox.pid()), firefox.pid());
                return items.items.size() > 50;
            },
            15s));
        qInfo("Firefox: %lld items, %d menus still empty", qint64(items.items.size()), items.unfilledMenus);
        const QStringList lines = listing(items.items);
        for (const char* expected :
             {"File → New Tab  Ctrl+T", "Edit → Delete  Delete", "View → Zoom → Zoom In  Ctrl++",
              "View → Zoom → Zoom Out  Ctrl+-", "File → Quit  Ctrl+Q"}) {
            QVERIFY2(lines.contains(QString::fromUtf8(expected)), expected);
        }
        // History is filled as it opens: shown to Firefox, it holds its fixed items at least.
        QVERIFY(pathKeys(items.items).contains(QStringLiteral("History → Clear Recent History…")));

        // A press runs the item: a second browser window.
        const QString windows =
            QStringLiteral("xdotool search --all --onlyvisible --pid %1 --class firefox").arg(firefox.pid());
        const qsizetype before = shellOutput(windows).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        const MenuItem* newWindow = itemAt(items.items, QStringLiteral("File → New Window"));
        QVERIFY(newWindow);
        QCOMPARE(onWorkerThread([&] { return pressMenuItemElement(*newWindow, accessibility); }),
                 PressOutcome::Pressed);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return shellOutput(windows).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() > before; },
            15s));
    }
};

QTEST_GUILESS_MAIN(DbusmenuApplicationsIntegrationTest)
#include "integration_dbusmenuapps.moc"
