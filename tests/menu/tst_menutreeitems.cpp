// The rules that turn a typed menu tree, from any source, into runnable items and a read status.
#include "menu/MenuTreeItems.h"

#include <QTest>

using namespace cv;

Q_DECLARE_METATYPE(cv::MenuTree)

namespace {

using Kind = MenuNode::Kind;

MenuNode node(Kind kind, const QString& title, QList<MenuNode> children = {}) {
    MenuNode made;
    made.kind = kind;
    made.title = title;
    made.children = std::move(children);
    return made;
}
MenuNode item(const QString& title) {
    return node(Kind::Item, title);
}
MenuNode menu(const QString& title, QList<MenuNode> children) {
    return node(Kind::Menu, title, std::move(children));
}

const RunningApplication app{42, QStringLiteral("Editor"), QStringLiteral("org.example.Editor")};

MenuTreeItems itemsOf(const MenuTree& tree) {
    return MenuTreeItems::of(tree, app, {0, ShortcutStyle::Desktop});
}

QStringList pathsOf(const MenuTreeItems& read) {
    QStringList paths;
    for (const MenuItem& made : read.items) {
        paths << made.pathKey() + (made.isEnabled ? QString() : QStringLiteral(" (off)"));
    }
    return paths;
}

}  // namespace

class MenuTreeItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Paths run through menus but not through groups; separators, untitled and hidden nodes and items whose
    // contents nobody read are left out; check items are items; a menu the user cannot open disables all
    // below it; shortcuts are written in the platform's style.
    void treeBecomesItemsInMenuOrder() {
        MenuNode hidden = item(QStringLiteral("Hidden"));
        hidden.visible = false;
        MenuNode unread = item(QStringLiteral("Unread"));
        unread.contents = MenuNode::Contents::Unanswered;
        MenuNode save = item(QStringLiteral("Save"));
        save.shortcut = MenuShortcutKey{QStringLiteral("s"), std::nullopt, 0};
        MenuNode off = menu(QStringLiteral("Export"), {item(QStringLiteral("PDF"))});
        off.enabled = false;
        MenuTree tree;
        tree.entries = {
            menu(QStringLiteral("File"), {node(Kind::Group, {}, {save, node(Kind::Separator, {}), hidden}),
                                          unread, off, node(Kind::CheckItem, QStringLiteral("Autosave"))}),
            menu(QString(), {item(QStringLiteral("Nameless entry"))}),
            menu(QStringLiteral("View"), {menu(QStringLiteral("Zoom"), {item(QStringLiteral("In"))})}),
        };
        const MenuTreeItems read = itemsOf(tree);
        QCOMPARE(read.status, MenuReadStatus::Complete);
        QCOMPARE(pathsOf(read), QStringList({"File → Save", "File → Export → PDF (off)", "File → Autosave",
                                             "View → Zoom → In"}));
        QCOMPARE(read.items.first().shortcut, QStringLiteral("Ctrl+S"));
        QCOMPARE(read.items.first().appBundleID, app.bundleIdentifier);
    }

    void statusOfTheRead_data() {
        QTest::addColumn<MenuTree>("tree");
        QTest::addColumn<MenuReadStatus>("status");
        QTest::addColumn<int>("unfilled");
        MenuTree empty;
        empty.entries = {menu(QStringLiteral("File"), {}), menu(QStringLiteral("Edit"), {})};
        QTest::newRow("every menu empty") << empty << MenuReadStatus::MenusNotFilled << 0;
        MenuTree lazy = empty;
        lazy.filling = MenuFilling::OnOpening;
        lazy.entries.append(
            menu(QStringLiteral("Help"), {item(QStringLiteral("About")), menu(QStringLiteral("Docs"), {})}));
        QTest::newRow("filled as opened") << lazy << MenuReadStatus::Complete << 3;
        MenuTree cut;
        cut.incomplete = true;
        cut.entries = {menu(QStringLiteral("File"), {item(QStringLiteral("New"))})};
        QTest::newRow("some unanswered") << cut << MenuReadStatus::Partial << 0;
        cut.entries = {menu(QStringLiteral("File"), {})};
        QTest::newRow("nothing answered") << cut << MenuReadStatus::NotAnswering << 0;
        MenuTree deep;
        MenuNode deeper = menu(QStringLiteral("Deep"), {});
        deeper.contents = MenuNode::Contents::NotFollowed;
        deep.entries = {menu(QStringLiteral("File"), {deeper})};
        QTest::newRow("too deep is not empty") << deep << MenuReadStatus::Complete << 0;
    }
    void statusOfTheRead() {
        QFETCH(MenuTree, tree);
        QFETCH(MenuReadStatus, status);
        QFETCH(int, unfilled);
        const MenuTreeItems read = itemsOf(tree);
        QCOMPARE(read.status, status);
        QCOMPARE(read.unfilledMenus, unfilled);
    }
};

QTEST_GUILESS_MAIN(MenuTreeItemsTest)
#include "tst_menutreeitems.moc"
