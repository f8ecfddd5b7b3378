#include "menu/ShortcutText.h"
#include "platform/linux/atspi/KeyBinding.h"

#include <QTest>

using namespace cv;
using namespace cv::atspi;

Q_DECLARE_METATYPE(cv::atspi::Toolkit)

class KeyBindingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text users see is what matters: check the parsed binding through the desktop shortcut text.
    void parses_data() {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<Toolkit>("toolkit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // empty: no shortcut
        const Toolkit gtk = Toolkit::Gtk;
        const Toolkit qt = Toolkit::Qt;
        QTest::newRow("gtk primary") << "q;<Alt>f:q;<Primary>q" << gtk << "Quit"
                                     << "Ctrl+Q";
        QTest::newRow("gtk shift delete") << "l;<Alt>e:l;<Primary><Shift>Delete" << gtk << "Clear"
                                          << "Ctrl+Shift+Delete";
        QTest::newRow("gtk no path") << "n;;<Primary>n" << gtk << "New"
                                     << "Ctrl+N";
        QTest::newRow("gtk top-level menu") << "<Alt>f;<Alt>f;" << gtk << "File"
                                            << "";
        QTest::newRow("gtk F5 alone") << ";;F5" << gtk << "Refresh"
                                      << "F5";
        QTest::newRow("gtk comma") << ";;<Primary>comma" << gtk << "Preferences"
                                   << "Ctrl+,";
        QTest::newRow("gtk control spelled out") << ";;<Control><Alt>p" << gtk << "Print"
                                                 << "Ctrl+Alt+P";
        QTest::newRow("gtk super") << ";;<Super>l" << gtk << "Lock"
                                   << "Super+L";
        QTest::newRow("gtk page down") << ";;<Primary>Page_Down" << gtk << "Next Tab"
                                       << "Ctrl+Page Down";
        QTest::newRow("gtk plus") << ";;<Primary>plus" << gtk << "Zoom In"
                                  << "Ctrl++";
        // Keys without a virtual key code (PC keys, F13 and above) carry the function-key character.
        QTest::newRow("gtk insert") << ";;<Primary><Shift>Insert" << gtk << "Paste"
                                    << "Ctrl+Shift+Ins";
        QTest::newRow("gtk print") << ";;Print" << gtk << "Screenshot"
                                   << "Print";
        QTest::newRow("gtk pause") << ";;<Primary>Pause" << gtk << "Break"
                                   << "Ctrl+Pause";
        QTest::newRow("gtk menu") << ";;<Shift>Menu" << gtk << "Context"
                                  << "Shift+Menu";
        QTest::newRow("gtk F16") << ";;F16" << gtk << "Macro"
                                 << "F16";
        QTest::newRow("qt insert") << "Ins" << qt << "Overwrite Mode"
                                   << "Ins";
        QTest::newRow("qt ctrl shift insert") << "Ctrl+Shift+Ins" << qt << "Paste"
                                              << "Ctrl+Shift+Ins";
        QTest::newRow("qt F35") << "Ctrl+F35" << qt << "Last"
                                << "Ctrl+F35";
        // Keysym names as GTK writes them, and the key's own character as other bridges write it.
        QTest::newRow("gtk minus") << "o;<Alt>v:o;<Primary>minus" << gtk << "Zoom Out"
                                   << "Ctrl+-";
        QTest::newRow("gtk shift space") << "c;<Alt>v:c;<Primary><Shift>space" << gtk << "Complete"
                                         << "Ctrl+Shift+Space";
        QTest::newRow("literal minus") << ";;<Control>-" << gtk << "Zoom Out"
                                       << "Ctrl+-";
        QTest::newRow("literal slash") << ";;<Control>/" << gtk << "Find"
                                       << "Ctrl+/";
        QTest::newRow("literal plus") << ";;<Control>+" << gtk << "Zoom In"
                                      << "Ctrl++";
        QTest::newRow("literal space") << ";;<Shift><Control> " << gtk << "Complete"
                                       << "Ctrl+Shift+Space";
        QTest::newRow("literal semicolon after the fields") << "b;<Alt>v:b;<Control>;" << gtk << "Bookmark"
                                                            << "Ctrl+;";
        QTest::newRow("literal less-than") << ";;<Control><" << gtk << "Indent"
                                           << "Ctrl+<";
        QTest::newRow("lone literal accelerator") << "<Control>-" << gtk << "Zoom Out"
                                                  << "Ctrl+-";
        QTest::newRow("literal control character") << QString(";;<Control>") + QChar(0x7F) << gtk << "X"
                                                   << "";
        QTest::newRow("unclosed modifier") << ";;<Control" << gtk << "X"
                                           << "";
        QTest::newRow("gtk unknown keysym") << ";;<Primary>NoSuchKey" << gtk << "X"
                                            << "";
        QTest::newRow("gtk mnemonic only") << "q" << gtk << "Quit"
                                           << "";
        QTest::newRow("libreoffice inner bar") << "b;<Alt>oxb;<Control>b" << gtk << "Bold"
                                               << "Ctrl+B";
        QTest::newRow("qt ctrl") << "Ctrl+N" << qt << "New"
                                 << "Ctrl+N";
        QTest::newRow("qt ctrl shift") << "Ctrl+Shift+Q" << qt << "Quit"
                                       << "Ctrl+Shift+Q";
        QTest::newRow("qt ctrl alt") << "Ctrl+Alt+P" << qt << "Print"
                                     << "Ctrl+Alt+P";
        QTest::newRow("qt delete") << "Del" << qt << "Delete"
                                   << "Delete";
        QTest::newRow("qt function key") << "Ctrl+Shift+F11" << qt << "Full Screen"
                                         << "Ctrl+Shift+F11";
        QTest::newRow("qt plus key") << "Ctrl++" << qt << "Zoom In"
                                     << "Ctrl++";
        QTest::newRow("qt meta") << "Meta+E" << qt << "Emoji"
                                 << "Super+E";
        QTest::newRow("qt mnemonic") << "Alt+M" << qt << "Mnemonic Only"
                                     << "";
        QTest::newRow("qt alt shortcut not in title") << "Alt+X" << qt << "Close"
                                                      << "Alt+X";
        QTest::newRow("qt multi-key takes the first") << "Ctrl+K, Ctrl+C" << qt << "Comment"
                                                      << "Ctrl+K";
        QTest::newRow("qt unknown modifier") << "Hyper+X" << qt << "X"
                                             << "";
        QTest::newRow("empty") << "" << qt << "X"
                               << "";
    }
    void parses() {
        QFETCH(QString, binding);
        QFETCH(Toolkit, toolkit);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const std::optional<KeyBinding> parsed = parseKeyBinding(binding, toolkit, title);
        if (text.isEmpty()) {
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->character : QString()));
            return;
        }
        QVERIFY(parsed);
        const QString shown =
            parsed->virtualKey ? shortcutText(*parsed->virtualKey, parsed->modifiers, ShortcutStyle::Desktop)
                               : shortcutText(parsed->character, parsed->modifiers, ShortcutStyle::Desktop);
        QCOMPARE(shown, text);
    }

    void modifierBitsKeepTheCanonicalMapping() {
        // Ctrl is the Command position (its "no Command" bit clear), Super the Control bit, Alt the Option
        // bit.
        QCOMPARE(parseKeyBinding(";;<Primary><Shift><Alt><Super>a", Toolkit::Gtk, {})->modifiers, 1 | 2 | 4);
        QCOMPARE(parseKeyBinding(";;a", Toolkit::Gtk, {})->modifiers, 8);
        QCOMPARE(parseKeyBinding(";;F5", Toolkit::Gtk, {})->virtualKey, 96);
        QCOMPARE(parseKeyBinding("Ctrl+Shift+Z", Toolkit::Qt, {})->character, QStringLiteral("z"));
    }
};

QTEST_GUILESS_MAIN(KeyBindingTest)
#include "tst_keybinding.moc"
