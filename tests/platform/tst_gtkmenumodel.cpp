// How an exported GTK menu model becomes the typed tree: GTK's rules for what an item shows and runs, the
// duplicates LibreOffice exports, and the bounds that keep a broken or hostile model from costing more
// than a read.
#include "menu/MenuTreeItems.h"
#include "platform/linux/menumodel/GtkMenuModel.h"
#include "platform/linux/menumodel/GtkSessionBus.h"

#include <QTest>

Q_DECLARE_METATYPE(cv::gtkmenu::ModelItem)

using namespace cv;
using namespace cv::gtkmenu;

namespace {

class Handle : public AccessibleElement {
public:
    explicit Handle(QByteArray id) : id_(std::move(id)) {}
    QByteArray identity() const override { return id_; }

private:
    QByteArray id_;
};

const HandleFactory handles = [](const QString& prefix, const QString& action, const QVariant& target,
                                 const QStringList&) {
    return std::make_shared<const Handle>(
        (prefix + QLatin1Char('.') + action + QLatin1Char(' ') + target.toString()).toUtf8());
};

ModelItem item(const QString& label, const QString& action = {}, const QVariantMap& more = {}) {
    ModelItem made;
    made.attributes = more;
    made.attributes.insert(QStringLiteral("label"), label);
    if (!action.isEmpty()) {
        made.attributes.insert(QStringLiteral("action"), action);
    }
    return made;
}

ModelItem submenu(const QString& label, MenuId target) {
    ModelItem made = item(label);
    made.submenu = target;
    return made;
}

ModelItem section(MenuId target) {
    ModelItem made;
    made.section = target;
    return made;
}

ActionGroups actions() {
    ActionGroups groups;
    groups.byPrefix[QStringLiteral("app")] = {{QStringLiteral("quit"), {true, {}, false, {}}}};
    groups.byPrefix[QStringLiteral("win")] = {
        {QStringLiteral("save"), {true, {}, false, {}}},
        {QStringLiteral("undo"), {false, {}, false, {}}},
        {QStringLiteral("export"), {true, QStringLiteral("s"), false, {}}},
        {QStringLiteral("toolbar"), {true, {}, true, QVariant(false)}},
    };
    return groups;
}

// "File → Save  (disabled)" for each item listed, as the program lists them.
QStringList listed(const ModelMenus& menus, bool* cut = nullptr, TreeLimits limits = {}) {
    bool wasCut = false;
    MenuTree tree{menuBarEntries(buildNodes(menus, {0, 0}, actions(), handles, limits, wasCut))};
    if (cut) {
        *cut = wasCut;
    }
    QStringList lines;
    for (const MenuItem& menuItem : MenuTreeItems::of(tree, RunningApplication{1, QStringLiteral("App"), {}},
                                                      {0, ShortcutStyle::Desktop})
                                        .items) {
        QString line = menuItem.pathKey();
        if (menuItem.shortcut) {
            line += QStringLiteral("  ") + *menuItem.shortcut;
        }
        if (!menuItem.isEnabled) {
            line += QStringLiteral("  (disabled)");
        }
        lines.append(line);
    }
    return lines;
}

}  // namespace

class GtkMenuModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mnemonicsAreRemoved_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("plain");
        QTest::newRow("mnemonic") << "_File"
                                  << "File";
        QTest::newRow("inside") << "Save _As…"
                                << "Save As…";
        QTest::newRow("doubled") << "Snake__Case"
                                 << "Snake_Case";
        QTest::newRow("doubled then mnemonic") << "__init_ file"
                                               << "_init file";
        QTest::newRow("trailing") << "End_"
                                  << "End";
        QTest::newRow("none") << "Plain"
                              << "Plain";
    }
    void mnemonicsAreRemoved() {
        QFETCH(QString, label);
        QFETCH(QString, plain);
        QCOMPARE(withoutMnemonics(label), plain);
    }

    // Only an item whose action exists with the parameter its target has is runnable; the rest shows greyed,
    // as GTK draws it, unless it asks to be hidden then.
    void whatAnItemShowsAndRuns_data() {
        QTest::addColumn<ModelItem>("modelItem");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("window action, accel")
            << item("_Save", "win.save", {{"accel", "<Primary>s"}}) << QStringList{"File → Save  Ctrl+S"};
        QTest::newRow("application action, bare key")
            << item("_Quit", "app.quit", {{"accel", "F4"}}) << QStringList{"File → Quit  F4"};
        QTest::newRow("disabled") << item("_Undo", "win.undo") << QStringList{"File → Undo  (disabled)"};
        QTest::newRow("disabled, hidden when disabled")
            << item("_Undo", "win.undo", {{"hidden-when", "action-disabled"}}) << QStringList{};
        QTest::newRow("missing action")
            << item("_Redo", "win.redo") << QStringList{"File → Redo  (disabled)"};
        QTest::newRow("missing, hidden when missing")
            << item("_Redo", "win.redo", {{"hidden-when", "action-missing"}}) << QStringList{};
        QTest::newRow("missing, hidden when disabled")
            << item("_Redo", "win.redo", {{"hidden-when", "action-disabled"}}) << QStringList{};
        QTest::newRow("no action") << item("Label only") << QStringList{"File → Label only  (disabled)"};
        QTest::newRow("prefix not exported")
            << item("_Copy", "doc.copy") << QStringList{"File → Copy  (disabled)"};
        QTest::newRow("target of the parameter's type")
            << item("As _PDF", "win.export", {{"target", "pdf"}}) << QStringList{"File → As PDF"};
        QTest::newRow("target of another type")
            << item("As _PDF", "win.export", {{"target", 7}}) << QStringList{"File → As PDF  (disabled)"};
        QTest::newRow("parameter without target")
            << item("_Export", "win.export") << QStringList{"File → Export  (disabled)"};
        QTest::newRow("target, no parameter")
            << item("_Save", "win.save", {{"target", "x"}}) << QStringList{"File → Save  (disabled)"};
    }
    void whatAnItemShowsAndRuns() {
        QFETCH(ModelItem, modelItem);
        QFETCH(QStringList, lines);
        const ModelMenus menus{{{0, 0}, {submenu("_File", {1, 0})}}, {{1, 0}, {modelItem}}};
        QCOMPARE(listed(menus), lines);
    }

    void aStatefulActionMakesACheckItem() {
        const ModelMenus menus{{{0, 0}, {submenu("_View", {1, 0})}},
                               {{1, 0}, {item("_Toolbar", "win.toolbar"), item("_Save", "win.save")}}};
        bool cut = false;
        const QList<MenuNode> view = buildNodes(menus, {0, 0}, actions(), handles, {}, cut).first().children;
        QCOMPARE(view.size(), 2);
        QCOMPARE(view[0].kind, MenuNode::Kind::CheckItem);
        QCOMPARE(view[1].kind, MenuNode::Kind::Item);
        QCOMPARE(view[0].handle->identity(), QByteArray("win.toolbar "));
    }

    // Sections show in line, in the menu bar too; a menu bar exported twice (LibreOffice's) lists once.
    void sectionsInLineAndDuplicatesOnce() {
        const ModelMenus menus{
            {{0, 0}, {section({0, 1}), section({0, 2})}},
            {{0, 1}, {submenu("_File", {1, 0})}},
            {{0, 2}, {submenu("_File", {2, 0})}},
            {{1, 0}, {section({1, 1}), item("_Quit", "app.quit")}},
            {{1, 1}, {item("_Save", "win.save"), item("_Save", "win.save")}},
            {{2, 0}, {section({2, 1}), item("_Quit", "app.quit")}},
            {{2, 1}, {item("_Save", "win.save"), item("_Save", "win.save")}},
        };
        QCOMPARE(listed(menus), (QStringList{"File → Save", "File → Quit"}));
    }

    // A menu that holds itself, or a model whose links fan out at every level, ends within the bounds.
    void aHostileModelIsBounded() {
        ModelMenus cycle{{{0, 0}, {submenu("_Loop", {1, 0})}},
                         {{1, 0}, {item("_Save", "win.save"), submenu("_Again", {1, 0})}}};
        bool cut = false;
        QCOMPARE(listed(cycle, &cut), QStringList{"Loop → Save"});
        QVERIFY(cut);

        // Each level links the next twice: 2^40 paths, if followed.
        ModelMenus fan{{{0, 0}, {submenu("_Fan", {1, 0})}}};
        for (quint32 level = 1; level <= 40; ++level) {
            fan.insert({level, 0}, {item(QStringLiteral("Item %1").arg(level), "win.save"),
                                    submenu("_A", {level + 1, 0}), submenu("_B", {level + 1, 0})});
        }
        fan.insert({41, 0}, {item("_End", "win.save")});
        cut = false;
        const QStringList lines = listed(fan, &cut, TreeLimits{32, 5000});
        QVERIFY(cut);
        QVERIFY(lines.size() < 5000);
        QVERIFY(lines.contains(QStringLiteral("Fan → Item 1")));
    }

    void unreadGroupsAreThoseLinkedAndNotSubscribed() {
        const ModelMenus menus{{{0, 0}, {submenu("_A", {3, 0}), section({0, 1}), submenu("_B", {1, 0})}},
                               {{0, 1}, {submenu("_C", {3, 0})}}};
        QCOMPARE(unreadGroups(menus, {0}), (QList<quint32>{1, 3}));
        QCOMPARE(unreadGroups(menus, {0, 1, 3}), QList<quint32>{});
    }

    void applicationIdsMakeObjectPaths() {
        QCOMPARE(applicationObjectPath(QStringLiteral("org.gnome.TextEditor")),
                 QStringLiteral("/org/gnome/TextEditor"));
        QCOMPARE(applicationObjectPath(QStringLiteral("org.example.Model-Fixture")),
                 QStringLiteral("/org/example/Model_Fixture"));
        QCOMPARE(applicationObjectPath(QStringLiteral("noDots")), QString());
        QCOMPARE(applicationObjectPath(QStringLiteral("org./etc")), QString());
    }
};

QTEST_GUILESS_MAIN(GtkMenuModelTest)
#include "tst_gtkmenumodel.moc"
