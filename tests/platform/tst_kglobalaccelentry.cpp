// The kglobalaccel desktop file the install puts in share/kglobalaccel/: valid, its toggle action runs
// `cindervault toggle` on Ctrl+Alt+Space, and the resident finds it where kglobalaccel does, so it binds no
// second key.
#include "platform/linux/xdg/PortalGlobalShortcuts.h"
#include "support/DesktopFileValidation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace cv;

namespace {

const QString dataDir = QStringLiteral(CINDERVAULT_BUILD_DATA_DIR);
const QString appId = QStringLiteral(CINDERVAULT_APP_ID);

// The lines of group `group` of the desktop file at `path`.
QStringList groupLines(const QString& path, const QString& group) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    bool inGroup = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        } else if (inGroup && !line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

}  // namespace

class KglobalaccelEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theEntryIsValidAndBindsTheToggle() {
        const QString path = dataDir + QStringLiteral("/kglobalaccel/") + appId + QStringLiteral(".desktop");
        cv::testing::validateDesktopFile(path);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(
            groupLines(path, QStringLiteral("Desktop Entry")).contains(QStringLiteral("Actions=toggle;")));
        const QStringList toggle = groupLines(path, QStringLiteral("Desktop Action toggle"));
        QVERIFY2(toggle.contains(QStringLiteral("Exec=cindervault toggle")), qPrintable(toggle.join(u'|')));
        QVERIFY2(toggle.contains(QStringLiteral("X-KDE-Shortcuts=Ctrl+Alt+Space")),
                 qPrintable(toggle.join(u'|')));
        // The entry's own key would start a second resident's launch: only the action has one.
        QVERIFY(!groupLines(path, QStringLiteral("Desktop Entry"))
                     .join(u'|')
                     .contains(QStringLiteral("X-KDE-Shortcuts")));
    }

    void theResidentFindsItInTheDataFolders() {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_DIRS", home.path().toUtf8() + "/none");
        QCOMPARE(PortalGlobalShortcuts::kglobalaccelEntry(appId), std::nullopt);
        qputenv("XDG_DATA_DIRS", home.path().toUtf8() + "/none:" + dataDir.toUtf8());
        QCOMPARE(PortalGlobalShortcuts::kglobalaccelEntry(appId),
                 std::optional<QString>(dataDir + QStringLiteral("/kglobalaccel/") + appId +
                                        QStringLiteral(".desktop")));
    }
};

QTEST_GUILESS_MAIN(KglobalaccelEntryTest)
#include "tst_kglobalaccelentry.moc"
