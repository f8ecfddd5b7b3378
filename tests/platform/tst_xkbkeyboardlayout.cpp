#include "menu/ShortcutText.h"
#include "platform/linux/x11/XkbKeyboardLayout.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace cv;

namespace {

// X keycodes are the kernel's key numbers plus 8, whatever the layout.
constexpr quint32 keyAtY = 29;          // KEY_Y: y on us, z on de
constexpr quint32 keyAtK = 45;          // KEY_K
constexpr quint32 keyAtSemicolon = 47;  // KEY_SEMICOLON: ; on us, ö on de
constexpr quint32 keyAt1 = 10;          // KEY_1
constexpr quint32 keypad1 = 87;         // KEY_KP1
constexpr quint32 leftCtrl = 37;
constexpr quint32 leftShift = 50;
constexpr quint16 canonicalZ = 6;
constexpr quint16 canonicalY = 16;
constexpr quint16 canonicalK = 40;
constexpr quint16 canonical1 = 18;
constexpr quint16 canonicalSemicolon = 41;
constexpr quint16 canonicalKeypad1 = 83;

}  // namespace

class XkbKeyboardLayoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The event's keysym is what the key types with the modifiers held (K, exclam); the key is its first
    // keysym in the layout, as the keyboard watch sees it.
    void keysOfEvents_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("keyCode");  // -1: none
        QTest::newRow("us k with shift")
            << QByteArray("us") << keyAtK << quint32(XKB_KEY_K) << int(canonicalK);
        QTest::newRow("us 1 with shift")
            << QByteArray("us") << keyAt1 << quint32(XKB_KEY_exclam) << int(canonical1);
        QTest::newRow("us y") << QByteArray("us") << keyAtY << quint32(XKB_KEY_y) << int(canonicalY);
        QTest::newRow("de z where us has y")
            << QByteArray("de") << keyAtY << quint32(XKB_KEY_z) << int(canonicalZ);
        QTest::newRow("de ö has no canonical key")
            << QByteArray("de") << keyAtSemicolon << quint32(XKB_KEY_odiaeresis) << -1;
        QTest::newRow("keypad 1, Num Lock on")
            << QByteArray("us") << keypad1 << quint32(XKB_KEY_KP_1) << int(canonicalKeypad1);
        QTest::newRow("a modifier alone") << QByteArray("us") << leftCtrl << quint32(XKB_KEY_Control_L) << -1;
        QTest::newRow("shift alone") << QByteArray("us") << leftShift << quint32(XKB_KEY_Shift_L) << -1;
        QTest::newRow("no scan code: the keysym") << QByteArray("us") << 0u << quint32(XKB_KEY_F5) << 96;
    }
    void keysOfEvents() {
        QFETCH(QByteArray, layout);
        QFETCH(quint32, scanCode);
        QFETCH(quint32, keysym);
        QFETCH(int, keyCode);
        const auto keyboard = XkbKeyboardLayout::fromNames(layout);
        const std::optional<quint16> key = keyboard->canonicalKeyCode(scanCode, keysym);
        QCOMPARE(key.has_value(), keyCode >= 0);
        if (key) {
            QCOMPARE(int(*key), keyCode);
        }
    }

    void keyCharacters_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<QString>("character");
        QTest::newRow("us k") << QByteArray("us") << int(canonicalK) << "K";
        QTest::newRow("us ;") << QByteArray("us") << int(canonicalSemicolon) << ";";
        QTest::newRow("de z") << QByteArray("de") << int(canonicalZ) << "Z";
        QTest::newRow("de has no key whose first symbol is ;")
            << QByteArray("de") << int(canonicalSemicolon) << "?";
        QTest::newRow("keypad 1 types 1 at its second level")
            << QByteArray("us") << int(canonicalKeypad1) << "1";
        QTest::newRow("not a canonical key") << QByteArray("us") << 0xFFFF << "?";
    }
    void keyCharacters() {
        QFETCH(QByteArray, layout);
        QFETCH(int, keyCode);
        QFETCH(QString, character);
        const auto keyboard = XkbKeyboardLayout::fromNames(layout);
        QCOMPARE(keyCharacter(quint16(keyCode), *keyboard), character);
    }

    void aLayoutThatDoesNotCompileKnowsNoKeyButTheEventsKeysym() {
        const auto keyboard = XkbKeyboardLayout::fromNames("no-such-layout");
        QCOMPARE(keyCharacter(canonicalK, *keyboard), QStringLiteral("?"));
        QCOMPARE(keyboard->canonicalKeyCode(keyAtK, XKB_KEY_k), std::optional<quint16>(canonicalK));
    }
};

QTEST_GUILESS_MAIN(XkbKeyboardLayoutTest)
#include "tst_xkbkeyboardlayout.moc"
