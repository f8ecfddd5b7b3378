#include "menu/MenuTreeItems.h"
#include "menu/ShortcutText.h"
#include "platform/linux/atspi/KeyBinding.h"
#include "platform/linux/dbusmenu/DbusmenuLayout.h"

#include <QTest>

using namespace cv;
using namespace cv::dbusmenu;

namespace {

QString shownShortcut(const std::optional<MenuShortcutKey>& key) {
    if (!key) {
        return {};
    }
    return key->virtualKey ? shortcutText(*key->virtualKey, key->modifiers, ShortcutStyle::Desktop)
                           : shortcutText(key->character, key->modifiers, ShortcutStyle::Desktop);
}

QVariant chord(const QStringList& keys) {
    return QVariant::fromValue(QList<QStringList>{keys});
}

LayoutNode item(int id, const QString& label, QVariantMap more = {}) {
    more.insert(QStringLiteral("label"), label);
    return LayoutNode{id, more, {}};
}

LayoutNode menu(int id, const QString& label, QList<LayoutNode> children) {
    return LayoutNode{
        id,
        {{QStringLiteral("label"), label}, {QStringLiteral("children-display"), QStringLiteral("submenu")}},
        std::move(children)};
}

LayoutNode separator(int id) {
    return LayoutNode{id, {{QStringLiteral("type"), QStringLiteral("separator")}}, {}};
}

}  // namespace

class DbusmenuLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelsShowWithoutMnemonics_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mnemonic") << "_File"
                                  << "File";
        QTest::newRow("inside") << "Open _Recent"
                                << "Open Recent";
        QTest::newRow("doubled") << "Save __As"
                                 << "Save _As";
        QTest::newRow("doubled then mnemonic") << "a___b"
                                               << "a_b";
        QTest::newRow("trailing") << "End_"
                                  << "End_";
        QTest::newRow("none") << "Quit"
                              << "Quit";
        QTest::newRow("ampersand") << "A & B"
                                   << "A & B";
    }
    void labelsShowWithoutMnemonics() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(labelText(label), shown);
    }

    // The keys as Qt's exporter names them (portable names, "plus"/"minus") and as libdbusmenu-gtk does
    // (keysym names), shown as the user sees them.
    void shortcutsAsExportersNameThem_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");  // empty: no shortcut
        QTest::newRow("qt ctrl") << QStringList{"Control", "N"} << "Ctrl+N";
        QTest::newRow("qt ctrl shift") << QStringList{"Control", "Shift", "S"} << "Ctrl+Shift+S";
        QTest::newRow("qt delete") << QStringList{"Del"} << "Delete";
        QTest::newRow("qt function key") << QStringList{"Control", "Shift", "F11"} << "Ctrl+Shift+F11";
        QTest::newRow("qt comma") << QStringList{"Control", "Alt", ","} << "Ctrl+Alt+,";
        QTest::newRow("qt plus") << QStringList{"Control", "plus"} << "Ctrl++";
        QTest::newRow("qt minus") << QStringList{"Control", "Shift", "minus"} << "Ctrl+Shift+-";
        QTest::newRow("qt insert") << QStringList{"Control", "Shift", "Ins"} << "Ctrl+Shift+Ins";
        QTest::newRow("qt arrows") << QStringList{"Alt", "Left"} << "Alt+Left";
        QTest::newRow("qt space") << QStringList{"Control", "Space"} << "Ctrl+Space";
        QTest::newRow("super") << QStringList{"Super", "E"} << "Super+E";
        QTest::newRow("keypad flag") << QStringList{"Control", "Num", "5"} << "Ctrl+5";
        QTest::newRow("gtk delete") << QStringList{"Delete"} << "Delete";
        QTest::newRow("gtk page down") << QStringList{"Control", "Page_Down"} << "Ctrl+Page Down";
        QTest::newRow("gtk lower case") << QStringList{"Control", "t"} << "Ctrl+T";
        QTest::newRow("gtk slash") << QStringList{"Control", "slash"} << "Ctrl+/";
        QTest::newRow("unknown modifier") << QStringList{"Hyper", "X"} << "";
        QTest::newRow("unknown key") << QStringList{"Control", "NoSuchKey"} << "";
        QTest::newRow("no key") << QStringList{} << "";
    }
    void shortcutsAsExportersNameThem() {
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QCOMPARE(shownShortcut(shortcutOf(chord(keys))), text);
    }

    // The same item gives the same shortcut whichever reader read it: Qt's key sequence on the accessibility
    // bus, its chord over dbusmenu.
    void shortcutsAgreeWithTheAccessibilityReader_data() {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("ctrl shift e") << "Ctrl+Shift+E" << QStringList{"Control", "Shift", "E"};
        QTest::newRow("delete") << "Del" << QStringList{"Del"};
        QTest::newRow("F5") << "F5" << QStringList{"F5"};
        QTest::newRow("ctrl alt comma") << "Ctrl+Alt+," << QStringList{"Control", "Alt", ","};
        QTest::newRow("meta") << "Meta+E" << QStringList{"Super", "E"};
        QTest::newRow("ctrl plus") << "Ctrl++" << QStringList{"Control", "plus"};
        QTest::newRow("insert") << "Ins" << QStringList{"Ins"};
    }
    void shortcutsAgreeWithTheAccessibilityReader() {
        QFETCH(QString, sequence);
        QFETCH(QStringList, keys);
        const std::optional<atspi::KeyBinding> bus =
            atspi::parseKeyBinding(sequence, atspi::Toolkit::Qt, QStringLiteral("X"));
        const std::optional<MenuShortcutKey> own = shortcutOf(chord(keys));
        QVERIFY(bus && own);
        QCOMPARE(own->character, bus->character);
        QCOMPARE(own->virtualKey, bus->virtualKey);
        QCOMPARE(own->modifiers, bus->modifiers);
    }

    void aMultiKeyShortcutGivesItsFirstChord() {
        const QVariant two = QVariant::fromValue(QList<QStringList>{{"Control", "K"}, {"Control", "C"}});
        QCOMPARE(shownShortcut(shortcutOf(two)), QStringLiteral("Ctrl+K"));
    }

    // Separators, submenus (empty ones too), check items, disabled and hidden ones; defaults where a property
    // is left out.
    void nodesAreTyped() {
        const LayoutNode root{
            0,
            {},
            {
                menu(1, "_File",
                     {item(2, "_New", {{"shortcut", chord({"Control", "N"})}}), separator(3),
                      menu(4, "Open _Recent", {}), item(5, "Hidden", {{"visible", false}}),
                      item(6, "Disabled", {{"enabled", false}})}),
                menu(10, "_View",
                     {item(11, "Show _Toolbar", {{"toggle-type", "checkmark"}}),
                      item(12, "Small", {{"toggle-type", "radio"}}),
                      LayoutNode{13, {{"label", "Implied Submenu"}}, {item(14, "Inside")}}}),
                LayoutNode{
                    20, {{"label", "Greyed"}, {"children-display", "submenu"}, {"enabled", false}}, {}},
            }};
        const QList<MenuNode> entries = menuEntries(root, {});
        QCOMPARE(entries.size(), 3);
        const MenuNode& file = entries[0];
        QCOMPARE(file.kind, MenuNode::Kind::Menu);
        QCOMPARE(file.title, QStringLiteral("File"));
        QCOMPARE(file.children.size(), 5);
        QCOMPARE(file.children[0].kind, MenuNode::Kind::Item);
        QCOMPARE(file.children[0].title, QStringLiteral("New"));
        QVERIFY(file.children[0].enabled && file.children[0].visible);
        QCOMPARE(shownShortcut(file.children[0].shortcut), QStringLiteral("Ctrl+N"));
        QCOMPARE(file.children[1].kind, MenuNode::Kind::Separator);
        QCOMPARE(file.children[2].kind, MenuNode::Kind::Menu);
        QVERIFY(file.children[2].children.isEmpty());
        QCOMPARE(file.children[2].contents, MenuNode::Contents::Known);
        QVERIFY(!file.children[3].visible);
        QVERIFY(!file.children[4].enabled);
        const MenuNode& view = entries[1];
        QCOMPARE(view.children[0].kind, MenuNode::Kind::CheckItem);
        QCOMPARE(view.children[1].kind, MenuNode::Kind::CheckItem);
        QCOMPARE(view.children[2].kind, MenuNode::Kind::Menu);  // children without children-display

        QCOMPARE(openableSubmenus(root, 100), (QList<int>{1, 4, 10, 13}));  // not the greyed one
        QCOMPARE(openableSubmenus(root, 2), (QList<int>{1, 4}));
        QCOMPARE(emptySubmenus(root, 100), 1);  // Open Recent
    }

    // Children left out (too deep, past the node bound) are not an empty menu.
    void aCutMenuIsNotFollowedRatherThanEmpty() {
        LayoutNode cut = menu(2, "Deep", {});
        cut.childrenCut = true;
        const LayoutNode root{0, {}, {menu(1, "Top", {cut})}};
        const QList<MenuNode> entries = menuEntries(root, {});
        QCOMPARE(entries[0].children[0].contents, MenuNode::Contents::NotFollowed);
        QCOMPARE(emptySubmenus(root, 100), 0);
        const MenuTreeItems items =
            MenuTreeItems::of(MenuTree{entries, MenuFilling::OnOpening},
                              RunningApplication{1, QStringLiteral("App"), {}}, {0, ShortcutStyle::Desktop});
        QCOMPARE(items.unfilledMenus, 0);
    }

    // An item on the bar itself opens no menu here: it is an entry without children.
    void anItemOnTheBarIsAnEmptyEntry() {
        const LayoutNode root{0, {}, {item(1, "Help", {{"shortcut", chord({"F1"})}})}};
        const QList<MenuNode> entries = menuEntries(root, {});
        QCOMPARE(entries[0].kind, MenuNode::Kind::Menu);
        QVERIFY(!entries[0].shortcut);
    }

    void wrongShapesAreNotRead() {
        LayoutBudget budget;
        QVERIFY(!readLayout(QVariant(42), budget));
        QVERIFY(!readGroupProperties(QVariant(QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(DbusmenuLayoutTest)
#include "tst_dbusmenulayout.moc"
