// The program's windows name the desktop entry that starts it, so that shells show the entry's icon and
// name for them.
#include "support/LaunchedApplication.h"
#include "support/ObservedProgram.h"
#include "support/ShellOutput.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

using namespace cv::testing;

class DesktopEntryIntegrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // X11: the window's WM_CLASS is the entry's StartupWMClass (the first-run window, at a first start).
    void theWindowsClassIsTheEntrysStartupClass() {
        QSettings entry(QStringLiteral(CINDERVAULT_DESKTOP_ENTRY_PATH), QSettings::IniFormat);
        const QString startupClass = entry.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString();
        QVERIFY(!startupClass.isEmpty());

        ObservedProgram resident(QStringLiteral(CINDERVAULT_CLI_PATH),
                                 QProcessEnvironment::systemEnvironment());
        const QString search =
            QStringLiteral("xdotool search --onlyvisible --pid %1 --name '^Welcome to Cindervault$'")
                .arg(resident.pid());
        QVERIFY(LaunchedApplication::waitFor([&] { return !shellOutput(search).isEmpty(); },
                                             std::chrono::seconds(15)));
        const QString window = shellOutput(search).split(QLatin1Char('\n')).first();
        const QString wmClass = shellOutput(QStringLiteral("xprop -id %1 WM_CLASS").arg(window));
        // WM_CLASS(STRING) = "instance", "class"
        const QRegularExpressionMatch names =
            QRegularExpression(QStringLiteral("\"([^\"]*)\", \"([^\"]*)\"")).match(wmClass);
        QVERIFY2(names.hasMatch(), qPrintable(wmClass));
        QCOMPARE(names.captured(2), startupClass);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryIntegrationTest)
#include "integration_desktopentry.moc"
