#include "app/DesktopShortcutRow.h"
#include "app/OnboardingView.h"
#include "app/OnboardingWindow.h"
#include "support/FakeAccessibility.h"
#include "support/FakeDesktopKeyBinding.h"
#include "support/HotkeyHarness.h"
#include "support/ManualClock.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace cv;
using namespace cv::testing;
using namespace std::chrono_literals;

namespace {

const QString title = QStringLiteral("Welcome to Cindervault");
const QString intro = QStringLiteral(
    "Search and execute any menu item in the active app instantly.\nJust double-tap Ctrl to get started.");
const QString required = QStringLiteral("Accessibility support is off");
const QString requiredCaption = QStringLiteral(
    "Cindervault reads other applications' menus through the desktop's accessibility support.");
const QString requestButton = QStringLiteral("Turn On Accessibility Support");
const QString restartNote = QStringLiteral(
    "Applications that were already running must be restarted before Cindervault can see their menus.");
const QString granted = QStringLiteral("Ready to read menus");
const QString continueButton = QStringLiteral("Continue Anyway");
const QString getStarted = QStringLiteral("Get Started");

struct Harness {
    FakeAccessibility accessibility;
    ManualClock clock;
    OnboardingWindow window{accessibility, clock};

    // One permission check, a second after the last.
    void check() { clock.advance(OnboardingWindow::permissionCheckInterval); }
};

// The first-run window of a Wayland session, over a desktop whose custom shortcuts GNOME's fake plays.
struct WaylandHarness : HotkeyHarness {
    HotkeyService& hotkey = make();
    FakeDesktopKeyBinding gnome;
    std::unique_ptr<PanelActivation> activation;
    std::unique_ptr<OnboardingWindow> window;

    explicit WaylandHarness(SessionKind::Desktop desktop) {
        gnome.available = desktop == SessionKind::Desktop::gnome;
        accessibility.trusted = true;
        hotkey.startMonitoring();
        activation = std::make_unique<PanelActivation>(
            SessionKind{true, true, desktop, QStringLiteral("cindervault toggle")}, hotkey, &gnome, nullptr);
        window = std::make_unique<OnboardingWindow>(accessibility, clock, activation.get());
        window->show();
    }
    QString introduction() const { return window->view().introduction()->text(); }
};

QList<QWidget*> shownWidgets(const QWidget& window) {
    QList<QWidget*> shown;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A widget that can have no area (what tells a screen reader of a change) shows nothing.
        if (widget->isVisibleTo(&window) && !widget->maximumSize().isEmpty()) {
            shown.append(widget);
        }
    }
    return shown;
}

// Every text the window shows, in no particular order.
QStringList shownTexts(const QWidget& window) {
    QStringList texts;
    for (QWidget* widget : shownWidgets(window)) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            texts.append(label->text());
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            texts.append(button->text());
        }
    }
    texts.sort();
    return texts;
}

QStringList sorted(QStringList texts) {
    texts.sort();
    return texts;
}

// "granted" or "required" when the block and the bottom button agree on the state.
QString shownState(const QWidget& window) {
    const QStringList texts = shownTexts(window);
    if (texts.contains(granted) && texts.contains(getStarted) && !texts.contains(required)) {
        return QStringLiteral("granted");
    }
    if (texts.contains(required) && texts.contains(continueButton) && !texts.contains(granted)) {
        return QStringLiteral("required");
    }
    return QStringLiteral("mixed: ") + texts.join(u'|');
}

QPushButton* shownButton(const QWidget& window, const QString& text) {
    for (QWidget* widget : shownWidgets(window)) {
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

double luminance(const QColor& color) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark theme as the desktop would give it; every other colour derives from the two.
QPalette darkPalette() {
    QPalette dark(QColor(0x38, 0x38, 0x38), QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

}  // namespace

class OnboardingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("not granted") << false << false
                                     << QStringList{title,           intro,         required,
                                                    requiredCaption, requestButton, restartNote,
                                                    continueButton};
        QTest::newRow("granted, held before")
            << true << false << QStringList{title, intro, granted, getStarted};
        QTest::newRow("granted through the request")
            << true << true << QStringList{title, intro, granted, restartNote, getStarted};
    }
    void texts() {
        QFETCH(bool, trusted);
        QFETCH(bool, requested);
        QFETCH(QStringList, texts);
        Harness h;
        if (requested) {
            shownButton(h.window, requestButton)->click();
        }
        h.accessibility.trusted = trusted;
        h.check();
        QCOMPARE(h.window.windowTitle(), title);
        QCOMPARE(shownTexts(h.window), sorted(texts));
    }

    // Starts in Not granted even with the permission held; each check then shows the permission as it is.
    void followsThePermissionAtEachCheck() {
        Harness h;
        h.accessibility.trusted = true;
        QCOMPARE(shownState(h.window), "required");
        h.clock.advance(OnboardingWindow::permissionCheckInterval - 1ms);
        QCOMPARE(shownState(h.window), "required");
        h.clock.advance(1ms);
        QCOMPARE(shownState(h.window), "granted");

        h.accessibility.trusted = false;
        h.check();
        QCOMPARE(shownState(h.window), "required");
        h.check();
        QCOMPARE(shownState(h.window), "required");
        h.accessibility.trusted = true;
        h.check();
        QCOMPARE(shownState(h.window), "granted");
        QCOMPARE(h.accessibility.trustRequests, 0);
    }

    void requestButtonOnlyAsks() {
        Harness h;
        h.accessibility.trusted = false;
        for (int click = 1; click <= 3; ++click) {
            shownButton(h.window, requestButton)->click();
            QCOMPARE(h.accessibility.trustRequests, click);
            QCOMPARE(shownState(h.window), "required");
        }
    }

    void bottomButtonCompletes_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("label");
        QTest::newRow("not granted") << false << continueButton;
        QTest::newRow("granted") << true << getStarted;
    }
    void bottomButtonCompletes() {
        QFETCH(bool, trusted);
        QFETCH(QString, label);
        Harness h;
        h.accessibility.trusted = trusted;
        h.check();
        h.window.show();
        QSignalSpy completed(&h.window, &OnboardingWindow::completed);
        h.window.close();  // from the title bar: not a completion
        QCOMPARE(completed.count(), 0);
        shownButton(h.window, label)->click();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(h.accessibility.trustRequests, 0);
    }

    // In a Wayland session the window never offers the double tap as the way in: it says which key opens the
    // panel, and on GNOME sets one up with one button, after which it names that key.
    void aWaylandSessionNamesTheKeyAndGnomeSetsItUpHere() {
        WaylandHarness h(SessionKind::Desktop::gnome);
        DesktopShortcutRow* row = h.window->desktopShortcutRow();
        QVERIFY(row && row->isVisibleTo(h.window.get()));
        QVERIFY(!h.introduction().contains(QStringLiteral("double-tap")));
        QVERIFY(h.introduction().contains(QStringLiteral("Set up a key below to get started.")));
        QCOMPARE(row->button()->text(), QStringLiteral("Set Up Ctrl+Alt+Space"));
        row->button()->click();
        QCOMPARE(h.gnome.bound, QStringLiteral("Ctrl+Alt+Space"));
        QVERIFY2(h.introduction().contains(QStringLiteral("Just press Ctrl+Alt+Space to get started.")),
                 qPrintable(h.introduction()));
        QCOMPARE(row->stateLabel()->text(),
                 QStringLiteral("Ctrl+Alt+Space opens the panel (a GNOME keyboard shortcut)."));
        QVERIFY(h.window->height() >= OnboardingWindow::minimumWindowHeight);

        // Removed in GNOME's settings while the window was open: said once the user comes back to it.
        h.gnome.bound.reset();
        h.window->hide();
        h.window->show();
        QVERIFY(h.introduction().contains(QStringLiteral("Set up a key below to get started.")));
    }

    void noSetUpRowElsewhere_data() {
        QTest::addColumn<SessionKind::Desktop>("desktop");
        QTest::newRow("KDE") << SessionKind::Desktop::kde;
        QTest::newRow("another compositor") << SessionKind::Desktop::other;
    }
    void noSetUpRowElsewhere() {
        QFETCH(SessionKind::Desktop, desktop);
        WaylandHarness h(desktop);
        QCOMPARE(h.window->desktopShortcutRow(), nullptr);
        QVERIFY(h.introduction().contains(QStringLiteral("To get started, bind")));
        QVERIFY(!h.introduction().contains(QStringLiteral("double-tap")));
    }

    void checksStopWithTheWindow() {
        FakeAccessibility accessibility;
        ManualClock clock;
        auto window = std::make_unique<OnboardingWindow>(accessibility, clock);
        clock.advanceSeconds(3);
        QCOMPARE(clock.pendingCount(), 1);  // one check armed at a time
        window.reset();
        clock.advanceSeconds(3);
        QCOMPARE(clock.pendingCount(), 0);
    }

    // Each state in the light and the dark theme: everything fits the window, text is readable on its
    // background; the grabs are saved next to the test for a look.
    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("light, not granted") << false << false;
        QTest::newRow("light, granted") << false << true;
        QTest::newRow("dark, not granted") << true << false;
        QTest::newRow("dark, granted") << true << true;
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(bool, trusted);
        const auto restore =
            qScopeGuard([original = QApplication::palette()] { QApplication::setPalette(original); });
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        Harness h;
        h.accessibility.trusted = trusted;
        h.check();
        h.window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&h.window));

        QCOMPARE(h.window.width(), OnboardingWindow::windowWidth);
        QVERIFY(h.window.height() >= OnboardingWindow::minimumWindowHeight);
        const QRect inside = h.window.rect();
        const QColor background = h.window.palette().color(QPalette::Window);
        for (QWidget* widget : shownWidgets(h.window)) {
            const QRect area(widget->mapTo(&h.window, QPoint(0, 0)), widget->size());
            QVERIFY2(inside.contains(area), qPrintable(widget->metaObject()->className()));
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
                QVERIFY2(!label->wordWrap() || label->height() >= label->heightForWidth(label->width()),
                         qPrintable(label->text()));
                const double ratio = contrast(label->palette().color(QPalette::WindowText), background);
                QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(label->text()).arg(ratio)));
            }
        }
        const QString file = QStringLiteral("onboarding-%1-%2.png")
                                 .arg(trusted ? QStringLiteral("granted") : QStringLiteral("notgranted"),
                                      dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(h.window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(file)));
    }
};

QTEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
