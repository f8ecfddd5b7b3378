// The GTK menu source against LibreOffice Writer (its gtk3 plugin exports the whole menu bar as a GTK
// menu model, where the accessibility bus shows its menus only once they are opened), in a private headless
// X11 session with a fresh profile.
#include "menu/MenuItemPress.h"
#include "platform/linux/atspi/AtspiAccessibility.h"
#include "support/GtkMenuReads.h"
#include "support/LaunchedApplication.h"
#include "support/ShellOutput.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace cv;
using namespace cv::testing;

namespace {

// Writer started on a profile of its own: the launcher's process is not the one that shows the window.
class Writer {
public:
    Writer() : writer_(QStringLiteral("libreoffice"), arguments(profile_), environment(profile_)) {}
    ~Writer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);  // the office process we started, found through its window
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Waits for Writer's window to show; its process then. The window's mapping is when timing starts.
    bool waitForWindow(QElapsedTimer& shown) {
        const bool found = LaunchedApplication::waitFor(
            [&] {
                window_ =
                    shellOutput(
                        QStringLiteral("xdotool search --onlyvisible --class libreoffice-writer 2>/dev/null"))
                        .section(QLatin1Char('\n'), 0, 0);
                return !window_.isEmpty();
            },
            std::chrono::seconds(60));
        shown.start();
        if (found) {
            pid_ = pid_t(shellOutput(QStringLiteral("xdotool getwindowpid %1").arg(window_)).toInt());
        }
        return found && pid_ > 0;
    }
    pid_t pid() const { return pid_; }
    const QString& window() const { return window_; }

private:
    static QStringList arguments(const QTemporaryDir& profile) {
        return {QStringLiteral("--writer"), QStringLiteral("--norestore"),
                QStringLiteral("-env:UserInstallation=file://%1/profile").arg(profile.path())};
    }
    static QProcessEnvironment environment(const QTemporaryDir& profile) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("gtk3"));
        environment.insert(QStringLiteral("HOME"), profile.path());  // no first-start dialog of an old one
        return environment;
    }

    QTemporaryDir profile_;
    LaunchedApplication writer_;
    QString window_;
    pid_t pid_ = 0;
};

const MenuItem* itemAt(const QList<MenuItem>& items, const QString& pathKey) {
    for (const MenuItem& item : items) {
        if (item.pathKey() == pathKey) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

class GtkMenuModelWriterTest : public QObject {
    Q_OBJECT
private:
    X11GtkMenuWindows windows;
    GtkMenuModelSource source{x11GtkMenuLookup(windows)};
    AtspiAccessibility accessibility;

    // Reads until two reads in a row list the same items (Writer fills its model while it starts);
    // `firstWhole` is when a read first listed them, on the `clock` given.
    QList<MenuItem> settledItems(pid_t pid, const QElapsedTimer& clock = {}, qint64* firstWhole = nullptr) {
        QList<MenuItem> previous;
        QList<MenuItem> items;
        qint64 changedAt = 0;
        LaunchedApplication::waitFor(
            [&] {
                previous = std::exchange(items, gtkMenuItems(source, pid));
                if (items.isEmpty() || listing(items) != listing(previous)) {
                    changedAt = clock.isValid() ? clock.elapsed() : 0;
                    return false;
                }
                return true;
            },
            std::chrono::seconds(20));
        if (firstWhole) {
            *firstWhole = changedAt;
        }
        return items;
    }

private Q_SLOTS:
    // Every runnable item of the menu bar, once (Writer exports its menu bar twice in one model), with
    // shortcuts and states, within two seconds of the window showing.
    void writersWholeMenuBarIsRead() {
        Writer writer;
        QElapsedTimer shown;
        QVERIFY(writer.waitForWindow(shown));
        qint64 wholeAfter = 0;
        const QList<MenuItem> items = settledItems(writer.pid(), shown, &wholeAfter);
        qInfo("%lld items, all read %lld ms after the window showed", qlonglong(items.size()),
              qlonglong(wholeAfter));
        QVERIFY2(wholeAfter < 2000, qPrintable(QString::number(wholeAfter)));
        QVERIFY2(items.size() > 600 && items.size() < 700, qPrintable(QString::number(items.size())));
        const QStringList lines = listing(items);
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), lines.size());
        for (const char* line : {"File → Save  Ctrl+S", "File → New → Text Document  Ctrl+N",
                                 "File → Export As → Export as PDF...", "Format → Paragraph...",
                                 "Format → Align Text → Left  Ctrl+L", "Help → About LibreOffice"}) {
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
        }
        QVERIFY(lines.contains(QStringLiteral("File → Reload  (disabled)")));  // a new document has no file
    }

    // A press that opens a modal dialog returns at once; the dialog takes a real Escape, and Writer answers.
    void aDialogOpenedByAPressClosesOnEscape() {
        Writer writer;
        QElapsedTimer shown;
        QVERIFY(writer.waitForWindow(shown));
        const QList<MenuItem> items = settledItems(writer.pid());
        const MenuItem* paragraph = itemAt(items, QStringLiteral("Format → Paragraph..."));
        QVERIFY(paragraph);
        const QStringList before = visibleWindowsOf(writer.pid());
        QElapsedTimer pressing;
        pressing.start();
        QCOMPARE(int(offMainThread([&] { return pressMenuItemElement(*paragraph, accessibility); })),
                 int(PressOutcome::Pressed));
        QVERIFY2(pressing.elapsed() < 1000, qPrintable(QString::number(pressing.elapsed())));
        QString dialog;
        QVERIFY(LaunchedApplication::waitFor(
            [&] {
                dialog = shellOutput(QStringLiteral("xdotool search --onlyvisible --name '^Paragraph$'"));
                return !dialog.isEmpty();
            },
            std::chrono::seconds(20)));
        QVERIFY(!before.contains(dialog));
        // The window manager gives the new dialog the focus; the key goes wherever the focus is.
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return shellOutput(QStringLiteral("xdotool getactivewindow")) == dialog; }));
        shellOutput(QStringLiteral("xdotool key Escape"));
        QVERIFY(
            LaunchedApplication::waitFor([&] { return !visibleWindowsOf(writer.pid()).contains(dialog); }));
        QCOMPARE(listing(gtkMenuItems(source, writer.pid())), listing(items));
        const auto* handle = dynamic_cast<const PressableElement*>(paragraph->axElement.get());
        QVERIFY(handle);
        QCOMPARE(offMainThread([&] { return handle->enabledNow(); }), std::optional(true));
    }

    // Writer computes its items' states only when their menu opens: typed and selected text leaves Cut
    // disabled in the model. Asked at press time, the handle opens the menus it is in as GTK does, so Cut
    // reads as enabled and runs; once the text is cut, it reads as disabled again.
    void anItemEnabledSinceItsMenuLastOpenedIsPressed() {
        Writer writer;
        QElapsedTimer shown;
        QVERIFY(writer.waitForWindow(shown));
        const QList<MenuItem> items = settledItems(writer.pid());
        shellOutput(
            QStringLiteral("xdotool windowactivate --sync %1 type 'hello world'").arg(writer.window()));
        shellOutput(QStringLiteral("xdotool key ctrl+a"));
        QVERIFY(listing(gtkMenuItems(source, writer.pid()))
                    .contains(QStringLiteral("Edit → Cut  Ctrl+X  (disabled)")));
        const MenuItem* cut = itemAt(items, QStringLiteral("Edit → Cut"));
        QVERIFY(cut);
        const auto* handle = dynamic_cast<const PressableElement*>(cut->axElement.get());
        QVERIFY(handle);
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return offMainThread([&] { return handle->enabledNow(); }) == std::optional(true); }));
        QCOMPARE(int(offMainThread([&] { return pressMenuItemElement(*cut, accessibility); })),
                 int(PressOutcome::Pressed));
        QVERIFY(LaunchedApplication::waitFor(
            [&] { return offMainThread([&] { return handle->enabledNow(); }) == std::optional(false); }));
    }
};

QTEST_GUILESS_MAIN(GtkMenuModelWriterTest)
#include "integration_gtkmenumodelwriter.moc"
