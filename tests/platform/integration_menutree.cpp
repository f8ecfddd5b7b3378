// Which menu bar and which of its items the AT-SPI backend reads, against our GTK fixture and real Debian
// applications in a private headless session.
#include "menu/AccessibilityService.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "platform/linux/atspi/AtspiBus.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/CallPipeline.h"
#include "support/FakeWorkspace.h"
#include "support/LaunchedApplication.h"
#include "support/ManualClock.h"
#include "support/ShellOutput.h"

#include <QTest>
#include <QThread>

#include <csignal>
#include <future>

using namespace cv;
using namespace cv::testing;

Q_DECLARE_METATYPE(cv::AtspiAccessibility::ReadMode)

namespace {

using ReadMode = AtspiAccessibility::ReadMode;

// Runs `work` on a thread of its own and returns its result: the main thread never waits on the bus.
template <typename Work>
auto offMainThread(Work work) {
    return std::async(std::launch::async, std::move(work)).get();
}

// "File → Print  Ctrl+Return": a path and its shortcut, as the command line shows them.
QStringList listing(const QList<MenuItem>& items) {
    QStringList lines;
    for (const MenuItem& item : items) {
        lines.append(item.shortcut ? item.pathKey() + QStringLiteral("  ") + *item.shortcut : item.pathKey());
    }
    return lines;
}

QStringList pathKeys(const QList<MenuItem>& items) {
    QStringList keys;
    for (const MenuItem& item : items) {
        keys.append(item.pathKey());
    }
    return keys;
}

QStringList titles(AtspiAccessibility& accessibility, const QList<ElementRef>& elements) {
    QStringList result;
    for (const ElementRef& element : elements) {
        const AttributeRead title = accessibility.copyAttributeValue(element, AXAttribute::Title);
        result.append(title.as<QString>() ? *title.as<QString>() : QString());
    }
    return result;
}

QList<ElementRef> childrenOf(AtspiAccessibility& accessibility, const ElementRef& element) {
    const AttributeRead read = accessibility.copyAttributeValue(element, AXAttribute::Children);
    return read.as<QList<ElementRef>>() ? *read.as<QList<ElementRef>>() : QList<ElementRef>{};
}

// An independent look at what an application shows on screen, for the truth to compare reads with: plain
// calls, one at a time, of the states the toolkit gives objects on screen.
class ShownMenus {
public:
    ShownMenus() : bus_(*atspi::AtspiBus::connection(QStringLiteral("truth"))) {}

    // The titles shown in the open menu of the bar of `application` (the one whose popup is SHOWING).
    QStringList openMenu(const QString& service) {
        const atspi::ObjectRef root{service, QDBusObjectPath(atspi::rootPath)};
        for (const atspi::ObjectRef& bar : below(root, atspi::Role::menuBar, 6)) {
            for (const atspi::ObjectRef& entry : children(bar)) {
                for (const atspi::ObjectRef& popup : children(entry)) {
                    if (showing(popup)) {
                        QStringList titles;
                        for (const atspi::ObjectRef& item : children(popup)) {
                            if (showing(item) && role(item) != atspi::Role::separator &&
                                !name(item).isEmpty()) {
                                titles.append(name(item));
                            }
                        }
                        return titles;
                    }
                }
            }
        }
        return {};
    }

private:
    QList<atspi::ObjectRef> children(const atspi::ObjectRef& ref) {
        return atspi::replyValue<QList<atspi::ObjectRef>>(
                   bus_.call(atspi::accessibleCall(ref, QStringLiteral("GetChildren"))))
            .value_or(QList<atspi::ObjectRef>{});
    }
    quint32 role(const atspi::ObjectRef& ref) {
        return atspi::replyValue<quint32>(bus_.call(atspi::accessibleCall(ref, QStringLiteral("GetRole"))))
            .value_or(0);
    }
    QString name(const atspi::ObjectRef& ref) {
        return atspi::replyValue<QString>(
                   bus_.call(atspi::propertyCall(ref, atspi::accessibleInterface, QStringLiteral("Name"))))
            .value_or(QString())
            .trimmed();
    }
    bool showing(const atspi::ObjectRef& ref) {
        const auto states = atspi::replyValue<QList<quint32>>(
            bus_.call(atspi::accessibleCall(ref, QStringLiteral("GetState"))));
        return states && atspi::hasState(*states, atspi::State::showing);
    }
    QList<atspi::ObjectRef> below(const atspi::ObjectRef& top, quint32 wanted, int depth) {
        QList<atspi::ObjectRef> found;
        for (const atspi::ObjectRef& child : children(top)) {
            if (role(child) == wanted) {
                found.append(child);
            } else if (depth > 0) {
                found += below(child, wanted, depth - 1);
            }
        }
        return found;
    }

    QDBusConnection bus_;
};

}  // namespace

class MenuTreeIntegrationTest : public QObject {
    Q_OBJECT
private:
    FakeWorkspace workspace;
    ManualClock clock;

    // A fresh read (no cached list) of the application's menus.
    QList<MenuItem> readMenus(AtspiAccessibility& accessibility, pid_t pid) {
        return offMainThread([&] {
            AccessibilityService service(accessibility, workspace, clock);
            return service.getMenuItems(RunningApplication{pid, QStringLiteral("App"), std::nullopt});
        });
    }

    // Waits until the application lists `lastItem`: its menus are built by then.
    bool waitForMenus(LaunchedApplication& app, const QString& lastItem) {
        AtspiAccessibility accessibility;
        return LaunchedApplication::waitFor(
            [&] { return pathKeys(readMenus(accessibility, app.pid())).contains(lastItem); },
            std::chrono::seconds(20));
    }

    // The GTK fixture, once it has said that its window is mapped.
    static bool waitForReady(LaunchedApplication& app) {
        QByteArray output;
        return LaunchedApplication::waitFor([&] {
            output += app.process().readAllStandardOutput();
            return output.contains("ready\n");
        });
    }

    // The GTK fixture, once it is mapped and lists its menus (read by a backend of its own).
    bool waitForGtkFixture(LaunchedApplication& fixture) {
        AtspiAccessibility accessibility;
        return waitForReady(fixture) && LaunchedApplication::waitFor([&] {
                   return !readMenus(accessibility, fixture.pid()).isEmpty();
               });
    }

private Q_SLOTS:
    void gtkFixtureListsTheVisibleBarsShownItems_data() {
        QTest::addColumn<ReadMode>("mode");
        QTest::newRow("toolkit cache") << ReadMode::Pipelined;
        QTest::newRow("every object asked") << ReadMode::PipelinedWithoutCache;
        QTest::newRow("one call at a time") << ReadMode::Sequential;
    }
    void gtkFixtureListsTheVisibleBarsShownItems() {
        QFETCH(ReadMode, mode);
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_GTK_FIXTURE_PATH));
        QVERIFY(waitForReady(fixture));
        AtspiAccessibility accessibility(mode);
        QList<MenuItem> items;
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return !(items = readMenus(accessibility, fixture.pid())).isEmpty(); }));
        // The first, hidden bar says Ctrl+P for Print; hidden items, the submenu whose items are all hidden,
        // the empty submenu and the top-level menu without items give nothing.
        const QStringList expected = {
            QStringLiteral("File → New  Ctrl+N"),
            QStringLiteral("File → Print  Ctrl+Return"),
            QStringLiteral("File → Quit  Ctrl+Q"),
            QStringLiteral("View → Zoom In  Ctrl++"),
            QStringLiteral("View → Zoom Out  Ctrl+-"),
            QStringLiteral("View → Find  Ctrl+/"),
            QStringLiteral("View → Complete  Ctrl+Shift+Space"),
            QStringLiteral("View → Bookmark  Ctrl+;"),
        };
        QCOMPARE(listing(items), expected);
    }

    // Counted through the pipelines' hook, on the reading thread: calls that creep back into a read fail
    // here. The cache places every object, so the key bindings are asked once for each item listed and none
    // of a submenu's holder; a later read asks none (they are kept), and children only of the menus that have
    // some. A shortcut the application changes shows once the kept bindings were asked again behind a read.
    void aRereadAsksNoKeyBindingAndFollowsAChangedShortcut() {
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_GTK_FIXTURE_PATH));
        QVERIFY(waitForGtkFixture(fixture));
        AtspiAccessibility accessibility;
        struct Counted {
            QStringList listing;
            QHash<QString, int> calls;
        };
        const auto countedRead = [&] {
            return offMainThread([&] {
                Counted read;
                QThread* const reading = QThread::currentThread();
                atspi::CallPipeline::setObserver([&read, reading](const QDBusMessage& message) {
                    if (QThread::currentThread() == reading) {
                        ++read.calls[message.member()];
                    }
                });
                AccessibilityService service(accessibility, workspace, clock);
                read.listing = listing(
                    service.getMenuItems(RunningApplication{fixture.pid(), QStringLiteral("App"), {}}));
                atspi::CallPipeline::setObserver(nullptr);
                return read;
            });
        };
        const QString quit = QStringLiteral("File → Quit  Ctrl+Q");
        const Counted first = countedRead();
        QVERIFY(first.listing.contains(quit));
        QCOMPARE(first.calls.value(QStringLiteral("GetKeyBinding")), first.listing.size());
        const int menusWithChildren = 4;  // the bar, File, View, and Open Recent (whose items are hidden)
        QCOMPARE(first.calls.value(QStringLiteral("GetChildren")), menusWithChildren);

        const Counted again = countedRead();
        QCOMPARE(again.listing, first.listing);
        QCOMPARE(again.calls.value(QStringLiteral("GetKeyBinding")), 0);
        QCOMPARE(again.calls.value(QStringLiteral("GetChildren")), menusWithChildren);

        ::kill(fixture.pid(), SIGUSR1);
        QByteArray output;
        QVERIFY(LaunchedApplication::waitFor([&] {
            output += fixture.process().readAllStandardOutput();
            return output.contains("rebound\n");
        }));
        QStringList rebound;
        QVERIFY(LaunchedApplication::waitFor([&] {
            rebound = countedRead().listing;
            return rebound.contains(QStringLiteral("File → Quit  Ctrl+Shift+Q"));
        }));
        QVERIFY(!rebound.contains(quit));
    }

    void aTopLevelMenuWithoutItemsIsStillAnEntryWithNoChildren() {
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_GTK_FIXTURE_PATH));
        QVERIFY(waitForGtkFixture(fixture));
        AtspiAccessibility accessibility;
        // Entry titles and child counts, read from one menu-bar read while its tree is alive.
        const auto [entryTitles, childCounts] = offMainThread([&] {
            std::pair<QStringList, QList<qsizetype>> read;
            const ElementRef app = accessibility.applicationElement(fixture.pid());
            const AttributeRead menuBar = app ? accessibility.copyAttributeValue(app, AXAttribute::MenuBar)
                                              : AttributeRead{AXError::Failure, {}};
            if (const ElementRef* bar = menuBar.as<ElementRef>()) {
                const QList<ElementRef> entries = childrenOf(accessibility, *bar);
                read.first = titles(accessibility, entries);
                for (const ElementRef& entry : entries) {
                    read.second.append(childrenOf(accessibility, entry).size());
                }
            }
            return read;
        });
        QCOMPARE(entryTitles,
                 QStringList({QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Tools")}));
        QCOMPARE(childCounts.value(2), 0);
        QVERIFY(childCounts.value(0) > 0);
    }

    void geanysPlaceholdersAndEmptyRecentMenusAreNotListed() {
        LaunchedApplication geany(QStringLiteral("geany"), {QStringLiteral("--new-instance")});
        QVERIFY(waitForMenus(geany, QStringLiteral("Help → About")));
        AtspiAccessibility accessibility;
        const QList<MenuItem> items = readMenus(accessibility, geany.pid());
        const QStringList keys = pathKeys(items);
        QVERIFY2(items.size() > 400, qPrintable(QString::number(items.size())));
        for (const QString& key : keys) {
            QVERIFY2(!key.endsWith(QStringLiteral(" → invisible")),
                     qPrintable(key));  // GTK-hidden placeholders
        }
        QVERIFY(!keys.contains(QStringLiteral("File → Recent Files")));  // empty submenus
        QVERIFY(!keys.contains(QStringLiteral("Project → Recent Projects")));
        const QStringList lines = listing(items);
        QVERIFY(lines.contains(QStringLiteral("View → Zoom In  Ctrl++")));
        QVERIFY(lines.contains(QStringLiteral("View → Zoom Out  Ctrl+-")));
        QVERIFY(lines.contains(QStringLiteral("File → Save  Ctrl+S")));
    }

    void mousepadsEmptyTemplateMenuIsNotListed() {
        LaunchedApplication mousepad(QStringLiteral("mousepad"));
        QVERIFY(waitForMenus(mousepad, QStringLiteral("Help → About")));
        AtspiAccessibility accessibility;
        const QStringList keys = pathKeys(readMenus(accessibility, mousepad.pid()));
        QVERIFY(!keys.contains(QStringLiteral("File → New From Template")));
        QVERIFY(keys.contains(QStringLiteral("File → Open Recent → Clear History")));
        QCOMPARE(keys.size(), 229);
    }

    // Qt gives hidden actions, and the submenus it hides, no size on screen, in menus never opened too: what
    // FeatherPad lists is what its menus show when each is opened on screen, one after the other.
    void qtListsWhatItsMenusShowWhenOpened() {
        LaunchedApplication featherpad(QStringLiteral("featherpad"));
        QVERIFY(waitForMenus(featherpad, QStringLiteral("Help → About")));
        AtspiAccessibility accessibility;
        const QList<MenuItem> items = readMenus(accessibility, featherpad.pid());
        const QStringList keys = pathKeys(items);
        for (const char* hidden : {"File → Run", "File → Document Properties", "Edit → Edit"}) {
            QVERIFY2(!keys.contains(QString::fromUtf8(hidden)), hidden);
        }
        // What the read gives one level below each menu: items, and the holders of submenus.
        QMap<QString, QStringList> read;
        for (const MenuItem& item : items) {
            QStringList& level = read[item.menuPath.at(0)];
            if (!level.contains(item.menuPath.at(1))) {
                level.append(item.menuPath.at(1));
            }
        }
        const QString service = offMainThread([&] {
            for (const auto& app : accessibility.registeredApplications(AtspiAccessibility::Names::Skip)) {
                if (app.pid == featherpad.pid()) {
                    return app.ref.service;
                }
            }
            return QString();
        });
        shellOutput(
            QStringLiteral(
                "xdotool search --onlyvisible --pid %1 | head -n 1 | xargs xdotool windowactivate --sync")
                .arg(featherpad.pid()));
        ShownMenus truth = offMainThread([] { return ShownMenus(); });  // connecting waits on the bus
        shellOutput(QStringLiteral("xdotool key alt+f"));
        const QStringList order = [&] {
            QStringList menus;
            for (const MenuItem& item : items) {
                if (!menus.contains(item.menuPath.at(0))) {
                    menus.append(item.menuPath.at(0));
                }
            }
            return menus;
        }();
        for (qsizetype i = 0; i < order.size(); ++i) {
            QStringList shown;
            QVERIFY(LaunchedApplication::waitFor([&] {
                shown = offMainThread([&] { return truth.openMenu(service); });
                return !shown.isEmpty() && shown.first() == read[order[i]].first();
            }));
            QCOMPARE(read[order[i]], shown);
            shellOutput(QStringLiteral("xdotool key Right"));  // the next menu opens in its place
        }
        shellOutput(QStringLiteral("xdotool key Escape Escape"));
    }

    // Over the reading thread's own connection a read takes every answer apart as over QtDBus: names, states,
    // sizes, key bindings and children of the same application give the same listing.
    void aReadListsTheSameOverEitherTransport_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("lastItem");
        QTest::newRow("Qt fixture") << QStringLiteral(CINDERVAULT_FIXTURE_PATH)
                                    << QStringLiteral("Tools → Write Marker");
        QTest::newRow("FeatherPad") << QStringLiteral("featherpad") << QStringLiteral("Help → About");
        QTest::newRow("GTK fixture, from its cache")
            << QStringLiteral(CINDERVAULT_GTK_FIXTURE_PATH) << QStringLiteral("File → Quit");
    }
    void aReadListsTheSameOverEitherTransport() {
        QFETCH(QString, program);
        QFETCH(QString, lastItem);
        LaunchedApplication app(program);
        QVERIFY(waitForMenus(app, lastItem));
        AtspiAccessibility direct(ReadMode::Pipelined, atspi::CallPipeline::Transport::ThreadConnection);
        AtspiAccessibility qtDBus(ReadMode::Pipelined, atspi::CallPipeline::Transport::QtDBus);
        const QStringList overQtDBus = listing(readMenus(qtDBus, app.pid()));
        QVERIFY(!overQtDBus.isEmpty());
        QCOMPARE(listing(readMenus(direct, app.pid())), overQtDBus);
    }

    // A call to an application that stopped answering ends with a timeout error (read as not answering) after
    // the call's timeout, and a pipeline whose deadline comes first gives up then; its answer, coming once
    // the application runs again, reaches no later pipeline of the same thread's connection.
    void aStoppedApplicationTimesOutAndItsLateAnswerReachesNoLaterCall() {
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(waitForMenus(fixture, QStringLiteral("Tools → Write Marker")));
        QString service;
        QVERIFY(LaunchedApplication::waitFor([&] {
            for (const auto& app : offMainThread([] {
                     return AtspiAccessibility().registeredApplications(AtspiAccessibility::Names::Skip);
                 })) {
                service = app.pid == fixture.pid() ? app.ref.service : service;
            }
            return !service.isEmpty();
        }));
        const QDBusMessage getRole = atspi::CallPipeline::methodCall(
            service, atspi::rootPath, atspi::accessibleInterface, QStringLiteral("GetRole"));
        const QDBusConnection unused(QStringLiteral("cindervault-test-unused"));
        const atspi::CallPipeline::Limits limits{std::chrono::milliseconds(300), 8};
        const auto transport = atspi::CallPipeline::Transport::ThreadConnection;
        ::kill(fixture.pid(), SIGSTOP);
        struct Outcome {
            QString timedOut;      // the error of the call that timed out
            bool cutShort = true;  // whether the pipeline cut short by its deadline completed
            int lateAnswers = 0;   // handler calls of that pipeline
            std::optional<quint32> afterwards;
        };
        const Outcome outcome = offMainThread([&] {
            Outcome seen;
            {
                atspi::CallPipeline pipeline(unused, limits, transport);
                pipeline.call(getRole,
                              [&seen](const QDBusMessage& reply) { seen.timedOut = reply.errorName(); });
                pipeline.run(QDeadlineTimer(std::chrono::seconds(5)));
            }
            {
                atspi::CallPipeline pipeline(unused, {std::chrono::milliseconds(5000), 8}, transport);
                pipeline.call(getRole, [&seen](const QDBusMessage&) { ++seen.lateAnswers; });
                seen.cutShort = !pipeline.run(QDeadlineTimer(std::chrono::milliseconds(200)));
            }
            ::kill(fixture.pid(), SIGCONT);
            atspi::CallPipeline pipeline(unused, {std::chrono::milliseconds(5000), 8}, transport);
            pipeline.call(getRole, [&seen](const QDBusMessage& reply) {
                seen.afterwards = atspi::replyValue<quint32>(reply);
            });
            pipeline.run(QDeadlineTimer(std::chrono::seconds(5)));
            return seen;
        });
        ::kill(fixture.pid(), SIGCONT);
        QCOMPARE(outcome.timedOut, QStringLiteral("org.freedesktop.DBus.Error.NoReply"));
        QVERIFY(outcome.cutShort);
        QCOMPARE(outcome.lateAnswers, 0);
        QCOMPARE(outcome.afterwards, std::optional<quint32>(atspi::Role::application));
    }

    void qtItemsAreKeptThoughNoneIsVisibleWhileMenusAreClosed() {
        LaunchedApplication fixture(QStringLiteral(CINDERVAULT_FIXTURE_PATH));
        QVERIFY(waitForMenus(fixture, QStringLiteral("Tools → Write Marker")));
        AtspiAccessibility accessibility;
        const QStringList keys = pathKeys(readMenus(accessibility, fixture.pid()));
        QCOMPARE(keys.size(), 17);  // every item of the fixture
        QVERIFY(keys.contains(QStringLiteral("File → Export → PDF…")));
    }
};

QTEST_GUILESS_MAIN(MenuTreeIntegrationTest)
#include "integration_menutree.moc"
