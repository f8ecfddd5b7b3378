// The resident program without a display: it says what is missing and ends with its own status, where the
// toolkit would abort.
#include <QProcess>
#include <QTest>

class NoDisplayIntegrationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theResidentSaysWhatIsMissing_data() {
        QTest::addColumn<QString>("display");  // empty: none set
        QTest::addColumn<QString>("said");
        QTest::newRow("none named") << QString() << "neither DISPLAY nor WAYLAND_DISPLAY is set";
        QTest::newRow("one that is not there") << ":97"
                                               << "the X display :97 cannot be reached";
    }
    void theResidentSaysWhatIsMissing() {
        QFETCH(QString, display);
        QFETCH(QString, said);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        QProcess resident;
        resident.setProcessEnvironment(environment);
        resident.start(QStringLiteral(CINDERVAULT_CLI_PATH));
        QVERIFY(resident.waitForFinished(15000));
        QCOMPARE(resident.exitStatus(), QProcess::NormalExit);
        QCOMPARE(resident.exitCode(), 8);
        const QString error = QString::fromLocal8Bit(resident.readAllStandardError());
        QVERIFY2(error.contains(said), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(NoDisplayIntegrationTest)
#include "integration_nodisplay.moc"
