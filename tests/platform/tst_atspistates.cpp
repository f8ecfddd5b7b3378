// What the accessibility bus's state sets make of a menu item: the user can use it only when the toolkit says
// it is both enabled and sensitive.
#include "platform/linux/atspi/AtspiTypedMenuTree.h"

#include <QTest>

using namespace cv;

namespace {

constexpr quint32 bit(int state) {
    return quint32(1) << state;
}

// A menu bar with one menu, "File", holding one item, "Save", whose states are `itemStates`.
atspi::MenuTree fileMenu(std::optional<QList<quint32>> itemStates) {
    const auto node = [](const char* path, quint32 role, const char* name) {
        atspi::MenuNode made;
        made.ref = {QStringLiteral(":1.7"), QDBusObjectPath(QString::fromLatin1(path))};
        made.role = role;
        made.name = QString::fromLatin1(name);
        made.states = QList<quint32>{bit(atspi::State::enabled) | bit(atspi::State::sensitive) |
                                         bit(atspi::State::visible) | bit(atspi::State::showing),
                                     0};
        made.childrenRead = true;
        return made;
    };
    atspi::MenuTree tree;
    tree.toolkit = atspi::Toolkit::Gtk;
    tree.nodes = {node("/bar", atspi::Role::menuBar, ""), node("/file", atspi::Role::menu, "File"),
                  node("/save", atspi::Role::menuItem, "Save")};
    tree.nodes[0].children = {1};
    tree.nodes[1].children = {2};
    tree.nodes[2].states = std::move(itemStates);
    return tree;
}

}  // namespace

class AtspiStatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anItemIsEnabledWhenEnabledAndSensitive_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<quint32>("states");
        QTest::addColumn<bool>("enabled");
        const quint32 shown = bit(atspi::State::visible) | bit(atspi::State::showing);
        QTest::newRow("enabled and sensitive")
            << true << (shown | bit(atspi::State::enabled) | bit(atspi::State::sensitive)) << true;
        // Enabled, but taking no input for now (ATK's meaning of a missing SENSITIVE).
        QTest::newRow("enabled only") << true << (shown | bit(atspi::State::enabled)) << false;
        QTest::newRow("sensitive only") << true << (shown | bit(atspi::State::sensitive)) << false;
        QTest::newRow("greyed: neither") << true << shown << false;
        QTest::newRow("states not answered") << false << quint32(0) << false;
    }
    void anItemIsEnabledWhenEnabledAndSensitive() {
        QFETCH(bool, read);
        QFETCH(quint32, states);
        QFETCH(bool, enabled);
        const MenuTree typed = atspi::typedMenuTree(
            fileMenu(read ? std::optional<QList<quint32>>(QList<quint32>{states, 0}) : std::nullopt));
        QCOMPARE(typed.entries.size(), 1);
        QCOMPARE(typed.entries[0].title, QStringLiteral("File"));
        QVERIFY(typed.entries[0].enabled);
        QCOMPARE(typed.entries[0].children.size(), 1);
        const MenuNode& save = typed.entries[0].children[0];
        QCOMPARE(save.title, QStringLiteral("Save"));
        QCOMPARE(save.enabled, enabled);
        QCOMPARE(typed.incomplete, !read);  // what was not answered is not known
    }
};

QTEST_GUILESS_MAIN(AtspiStatesTest)
#include "tst_atspistates.moc"
