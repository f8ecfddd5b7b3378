#include "platform/linux/xdg/InstanceName.h"

#include <QTest>

using namespace cv;

class InstanceNameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void name_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<QString>("name");
        QTest::newRow("local display") << ":0"
                                       << ""
                                       << "cindervault-1000-0";
        QTest::newRow("screen is one session") << ":0.1"
                                               << ""
                                               << "cindervault-1000-0";
        QTest::newRow("another display") << ":12"
                                         << ""
                                         << "cindervault-1000-12";
        QTest::newRow("remote display") << "localhost:10.0"
                                        << ""
                                        << "cindervault-1000-localhost_10";
        QTest::newRow("no display") << ""
                                    << ""
                                    << "cindervault-1000-none";
        QTest::newRow("path characters") << "../x:1"
                                         << ""
                                         << "cindervault-1000-___x_1";
        QTest::newRow("runtime folder") << ":0"
                                        << "/run/user/1000"
                                        << "/run/user/1000/cindervault-1000-0";
    }
    void name() {
        QFETCH(QString, display);
        QFETCH(QString, runtimeDir);
        QFETCH(QString, name);
        QCOMPARE(residentInstanceName(1000, display, runtimeDir), name);
    }
};

QTEST_APPLESS_MAIN(InstanceNameTest)
#include "tst_instancename.moc"
