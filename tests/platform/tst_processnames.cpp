#include "platform/linux/system/ProcessNames.h"

#include <QTest>

#include <unistd.h>

using namespace cv;

class ProcessNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void javaProgramIsNamedByItsJarOrMainClass_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::newRow("jar") << QStringList{"-Xmx512m", "-jar", "/usr/share/jedit/jedit.jar", "-reuseview"}
                             << "jedit";
        QTest::newRow("main class") << QStringList{"-cp", "/opt/app/lib/a.jar:b.jar",
                                                   "org.gjt.sp.jedit.jEdit"}
                                    << "jEdit";
        QTest::newRow("options with values skipped")
            << QStringList{"-Djava.awt.headless=false", "--module-path", "/opt/mods", "com.example.Main", "x"}
            << "Main";
        QTest::newRow("no program") << QStringList{"-version"} << "";
    }
    void javaProgramIsNamedByItsJarOrMainClass() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QCOMPARE(javaProgramName(arguments), name);
    }

    void aProcessIsNamedByItsCommandAndProgram() {
        const QStringList names = processNames(::getpid());
        QVERIFY(names.contains(QStringLiteral("unit_platform_processnames")));  // the program's file name
        QVERIFY(processNames(pid_t(999999)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ProcessNamesTest)
#include "tst_processnames.moc"
