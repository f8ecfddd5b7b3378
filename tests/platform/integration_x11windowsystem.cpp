// X11WindowSystem in a private X session with a window manager (scripts/headless-session) and no
// compositor, against a window of the toolkit, which writes window states of its own when it maps a window.
#include "platform/linux/x11/X11WindowSystem.h"
#include "platform/linux/x11/XcbConnection.h"

#include <QTest>
#include <QWidget>

using namespace cv;

namespace {

xcb_atom_t atomNamed(const XcbConnection& connection, const QByteArray& name) {
    const auto answer = connection.reply(
        xcb_intern_atom_reply, xcb_intern_atom(connection.get(), 0, quint16(name.size()), name.constData()));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

class X11WindowSystemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compositingFollowsTheSelectionOwner() {
        X11WindowSystem windowSystem;
        QVERIFY(!windowSystem.isCompositing());

        // Stand in for a compositor: own the screen's compositing-manager selection.
        const auto connection = XcbConnection::open({});
        QVERIFY(connection);
        const xcb_window_t owner = xcb_generate_id(connection->get());
        xcb_create_window(connection->get(), XCB_COPY_FROM_PARENT, owner, connection->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection =
            atomNamed(*connection, "_NET_WM_CM_S" + QByteArray::number(connection->screenNumber()));
        xcb_set_selection_owner(connection->get(), owner, selection, XCB_CURRENT_TIME);
        std::free(
            xcb_get_input_focus_reply(connection->get(), xcb_get_input_focus(connection->get()), nullptr));
        QVERIFY(windowSystem.isCompositing());

        xcb_destroy_window(connection->get(), owner);
        std::free(
            xcb_get_input_focus_reply(connection->get(), xcb_get_input_focus(connection->get()), nullptr));
        QVERIFY(!windowSystem.isCompositing());
    }

    void panelIsOnEveryDesktopAndOutOfTheTaskBar() {
        X11WindowSystem windowSystem;
        QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        panel.resize(200, 100);
        windowSystem.showOnAllDesktops(panel.winId());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        const auto connection = XcbConnection::open({});
        QVERIFY(connection);
        const auto window = xcb_window_t(panel.winId());
        const auto states = [&] {
            return card32List(connection->property(
                connection->requestProperty(window, connection->atom(X11Atom::NetWmState), XCB_ATOM_ATOM)));
        };
        // Ours, and the toolkit's own for staying on top, kept side by side.
        for (const QByteArray state :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
            QTRY_VERIFY2(states().contains(atomNamed(*connection, state)), state.constData());
        }
        const std::optional<quint32> desktop = firstCard32(connection->property(
            connection->requestProperty(window, connection->atom(X11Atom::NetWmDesktop), XCB_ATOM_CARDINAL)));
        QCOMPARE(desktop, std::optional<quint32>(0xFFFFFFFF));
    }

    void withoutADisplayNothingHappens() {
        X11WindowSystem windowSystem(":999");
        QVERIFY(!windowSystem.isCompositing());
        windowSystem.showOnAllDesktops(1234);
    }
};

QTEST_MAIN(X11WindowSystemTest)
#include "integration_x11windowsystem.moc"
