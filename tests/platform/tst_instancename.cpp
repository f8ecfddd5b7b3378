#include "platform/linux/xdg/InstanceName.h"

#include <QTest>

using namespace cv;

class InstanceNameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void name_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<QString>("name");
        QTest::newRow("local display") << ":0"
                                       << ""
                                       << ""
                                       << "cindervault-1000-0";
        QTest::newRow("screen is one session") << ":0.1"
                                               << ""
                                               << ""
                                               << "cindervault-1000-0";
        QTest::newRow("another display") << ":12"
                                         << ""
                                         << ""
                                         << "cindervault-1000-12";
        QTest::newRow("remote display") << "localhost:10.0"
                                        << ""
                                        << ""
                                        << "cindervault-1000-localhost_10";
        QTest::newRow("no display") << ""
                                    << ""
                                    << ""
                                    << "cindervault-1000-none";
        QTest::newRow("path characters") << "../x:1"
                                         << ""
                                         << ""
                                         << "cindervault-1000-___x_1";
        QTest::newRow("runtime folder") << ":0"
                                        << ""
                                        << "/run/user/1000"
                                        << "/run/user/1000/cindervault-1000-0";
        // In a Wayland session a command run by the compositor's shortcut and the resident must meet whether
        // or not each sees XWayland's DISPLAY.
        QTest::newRow("wayland, with XWayland") << ":1"
                                                << "wayland-0"
                                                << "/run/user/1000"
                                                << "/run/user/1000/cindervault-1000-wl_wayland_0";
        QTest::newRow("wayland, no XWayland") << ""
                                              << "wayland-0"
                                              << "/run/user/1000"
                                              << "/run/user/1000/cindervault-1000-wl_wayland_0";
        QTest::newRow("wayland socket as a path") << ""
                                                  << "/run/user/1000/wayland-0"
                                                  << "/run/user/1000"
                                                  << "/run/user/1000/cindervault-1000-wl_wayland_0";
        QTest::newRow("wayland socket elsewhere") << ""
                                                  << "/tmp/w/wayland-1"
                                                  << "/run/user/1000"
                                                  << "/run/user/1000/cindervault-1000-wl__tmp_w_wayland_1";
        QTest::newRow("another compositor") << ":1"
                                            << "wayland-1"
                                            << ""
                                            << "cindervault-1000-wl_wayland_1";
    }
    void name() {
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, runtimeDir);
        QFETCH(QString, name);
        QCOMPARE(residentInstanceName(1000, display, waylandDisplay, runtimeDir), name);
    }
};

QTEST_APPLESS_MAIN(InstanceNameTest)
#include "tst_instancename.moc"
