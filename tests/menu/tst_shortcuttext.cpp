#include "menu/MenuItem.h"
#include "menu/ShortcutText.h"

#include <QSet>
#include <QTest>

using namespace cv;

class ShortcutTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromCommandCharacter_data() {
        QTest::addColumn<QString>("character");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("glyphs");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("plain") << "s" << qint64(0) << "⌘S"
                               << "Ctrl+S";
        QTest::newRow("shift") << "s" << qint64(1) << "⇧⌘S"
                               << "Ctrl+Shift+S";
        QTest::newRow("no command") << "s" << qint64(8) << "S"
                                    << "S";
        QTest::newRow("all but command") << "s" << qint64(15) << "⌃⌥⇧S"
                                         << "Alt+Shift+Super+S";
        QTest::newRow("option command") << "i" << qint64(2) << "⌥⌘I"
                                        << "Ctrl+Alt+I";
        QTest::newRow("F1 scalar") << QString(QChar(0xF704)) << qint64(0) << "⌘F1"
                                   << "Ctrl+F1";
        QTest::newRow("F12 scalar") << QString(QChar(0xF70F)) << qint64(1) << "⇧⌘F12"
                                    << "Ctrl+Shift+F12";
        QTest::newRow("F728 is backspace") << QString(QChar(0xF728)) << qint64(0) << "⌘⌫"
                                           << "Ctrl+Backspace";
        QTest::newRow("up arrow") << QString(QChar(0xF700)) << qint64(0) << "⌘↑"
                                  << "Ctrl+Up";
        QTest::newRow("return") << QString(QChar(0x0D)) << qint64(0) << "⌘⏎"
                                << "Ctrl+Return";
        QTest::newRow("enter") << QString(QChar(0x03)) << qint64(0) << "⌘⏎"
                               << "Ctrl+Return";
        QTest::newRow("escape") << QString(QChar(0x1B)) << qint64(8) << "⎋"
                                << "Esc";
        QTest::newRow("space") << " " << qint64(4) << "⌃⌘Space"
                               << "Ctrl+Super+Space";
        QTest::newRow("delete char") << QString(QChar(0x7F)) << qint64(0) << "⌘⌫"
                                     << "Ctrl+Backspace";
        QTest::newRow("multi-char upper-cased") << "ß" << qint64(0) << "⌘SS"
                                                << "Ctrl+SS";
    }
    void fromCommandCharacter() {
        QFETCH(QString, character);
        QFETCH(qint64, modifiers);
        QFETCH(QString, glyphs);
        QFETCH(QString, desktop);
        QCOMPARE(shortcutText(character, modifiers, ShortcutStyle::Glyphs), glyphs);
        QCOMPARE(shortcutText(character, modifiers, ShortcutStyle::Desktop), desktop);
    }

    void fromVirtualKey_data() {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QString>("glyphs");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("F1") << 122 << qint64(0) << "⌘F1"
                            << "Ctrl+F1";
        QTest::newRow("forward delete") << 117 << qint64(0) << "⌘⌦"
                                        << "Ctrl+Delete";
        QTest::newRow("not in table") << 0 << qint64(0) << "⌘?"
                                      << "Ctrl+?";
        QTest::newRow("shift F5") << 96 << qint64(1) << "⇧⌘F5"
                                  << "Ctrl+Shift+F5";
        QTest::newRow("page down") << 121 << qint64(8) << "⇟"
                                   << "Page Down";
        QTest::newRow("help") << 114 << qint64(0) << "⌘Help"
                              << "Ctrl+Help";
    }
    void fromVirtualKey() {
        QFETCH(int, keyCode);
        QFETCH(qint64, modifiers);
        QFETCH(QString, glyphs);
        QFETCH(QString, desktop);
        QCOMPARE(shortcutText(keyCode, modifiers, ShortcutStyle::Glyphs), glyphs);
        QCOMPARE(shortcutText(keyCode, modifiers, ShortcutStyle::Desktop), desktop);
    }

    void virtualKeyTableIsComplete() {
        const QHash<int, QString>& names = virtualKeyNames();
        QCOMPARE(names.size(), 30);
        const QList<std::pair<int, QString>> sample = {
            {36, "⏎"},    {48, "⇥"},    {49, "Space"}, {51, "⌫"},  {53, "⎋"},  {99, "F3"},  {103, "F11"},
            {105, "F13"}, {107, "F14"}, {113, "F15"},  {115, "↖"}, {116, "⇞"}, {118, "F4"}, {119, "↘"},
            {120, "F2"},  {123, "←"},   {124, "→"},    {125, "↓"}, {126, "↑"}};
        for (const auto& [code, text] : sample) {
            QCOMPARE(names.value(code), text);
        }
    }

    void specialKeyTextOfEmptyIsNone() { QVERIFY(!specialKeyText(QString()).has_value()); }

    void modifierGlyphsInFixedOrder() {
        QCOMPARE(modifierGlyphs(0), QString());
        QCOMPARE(modifierGlyphs(ModifierFlag::command | ModifierFlag::shift | ModifierFlag::option |
                                ModifierFlag::control | ModifierFlag::capsLock),
                 QStringLiteral("⌃⌥⇧⌘"));
        QCOMPARE(modifierGlyphs(ModifierFlag::command | ModifierFlag::shift), QStringLiteral("⇧⌘"));
    }

    void equalityIgnoresIdentityAndState() {
        const MenuItem a{QUuid::createUuid(), "Save", {"File", "Save"}, "⌘S", true, "Editor",
                         "org.editor",        {}};
        MenuItem b{QUuid::createUuid(), "Save", {"File", "Save"}, std::nullopt, false, "Editor",
                   std::nullopt,        {}};
        QCOMPARE_NE(a.id, b.id);
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(QSet<MenuItem>({a, b}).size(), 1);

        b.menuPath = {"Edit", "Save"};
        QVERIFY(!(a == b));
        b.menuPath = {"File", "Save"};
        b.appName = "Other";
        QVERIFY(!(a == b));
        // The path's length takes part: ["File", "Save"] is not ["File Save"].
        MenuItem c = a;
        c.menuPath = {"File Save"};
        QVERIFY(!(a == c));
    }

    void usageKeys() {
        const MenuItem item{
            QUuid::createUuid(), "PDF…", {"File", "Export", "PDF…"}, {}, true, "Editor", {}, {}};
        QCOMPARE(item.pathKey(), QStringLiteral("File → Export → PDF…"));
        QCOMPARE(item.applicationKey(), QStringLiteral("unknown"));
    }
};

QTEST_GUILESS_MAIN(ShortcutTextTest)
#include "tst_shortcuttext.moc"
