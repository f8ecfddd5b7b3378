#include "platform/linux/x11/X11KeyIdentity.h"

#include <QTest>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace cv;

Q_DECLARE_METATYPE(cv::ModifierKey)

namespace {

void key(const char* name, quint32 keysym, quint16 keyCode) {
    QTest::newRow(name) << keysym << keyCode << ModifierKey::None;
}

void modifier(const char* name, quint32 keysym, ModifierKey part) {
    QTest::newRow(name) << keysym << unknownKeyCode << part;
}

}  // namespace

class X11KeyIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identifies_data() {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<ModifierKey>("modifier");

        // Letters of both cases, digits (not in order in the canonical space), punctuation.
        key("a", XKB_KEY_a, 0);
        key("A", XKB_KEY_A, 0);
        key("b", XKB_KEY_b, 11);
        key("n", XKB_KEY_n, 45);
        key("Q", XKB_KEY_Q, 12);
        key("z", XKB_KEY_z, 6);
        key("Z", XKB_KEY_Z, 6);
        key("0", XKB_KEY_0, 29);
        key("1", XKB_KEY_1, 18);
        key("5", XKB_KEY_5, 23);
        key("6", XKB_KEY_6, 22);
        key("9", XKB_KEY_9, 25);
        key("equal", XKB_KEY_equal, 24);
        key("minus", XKB_KEY_minus, 27);
        key("bracketright", XKB_KEY_bracketright, 30);
        key("bracketleft", XKB_KEY_bracketleft, 33);
        key("apostrophe", XKB_KEY_apostrophe, 39);
        key("semicolon", XKB_KEY_semicolon, 41);
        key("backslash", XKB_KEY_backslash, 42);
        key("comma", XKB_KEY_comma, 43);
        key("slash", XKB_KEY_slash, 44);
        key("period", XKB_KEY_period, 47);
        key("grave", XKB_KEY_grave, 50);
        // Keys that type no character.
        key("Return", XKB_KEY_Return, 36);
        key("Tab", XKB_KEY_Tab, 48);
        key("ISO_Left_Tab", XKB_KEY_ISO_Left_Tab, 48);
        key("space", XKB_KEY_space, 49);
        key("BackSpace", XKB_KEY_BackSpace, 51);
        key("Escape", XKB_KEY_Escape, 53);
        key("F1", XKB_KEY_F1, 122);
        key("F2", XKB_KEY_F2, 120);
        key("F5", XKB_KEY_F5, 96);
        key("F12", XKB_KEY_F12, 111);
        key("F15", XKB_KEY_F15, 113);
        key("Insert", XKB_KEY_Insert, 114);
        key("Help", XKB_KEY_Help, 114);
        key("Home", XKB_KEY_Home, 115);
        key("Prior", XKB_KEY_Prior, 116);
        key("Delete", XKB_KEY_Delete, 117);
        key("End", XKB_KEY_End, 119);
        key("Next", XKB_KEY_Next, 121);
        key("Left", XKB_KEY_Left, 123);
        key("Right", XKB_KEY_Right, 124);
        key("Down", XKB_KEY_Down, 125);
        key("Up", XKB_KEY_Up, 126);
        // The keypad, by digit and by the symbol its keys show while Num Lock is off.
        key("KP_Enter", XKB_KEY_KP_Enter, 76);
        key("KP_0", XKB_KEY_KP_0, 82);
        key("KP_Insert", XKB_KEY_KP_Insert, 82);
        key("KP_1", XKB_KEY_KP_1, 83);
        key("KP_End", XKB_KEY_KP_End, 83);
        key("KP_5", XKB_KEY_KP_5, 87);
        key("KP_Begin", XKB_KEY_KP_Begin, 87);
        key("KP_7", XKB_KEY_KP_7, 89);
        key("KP_Home", XKB_KEY_KP_Home, 89);
        key("KP_8", XKB_KEY_KP_8, 91);
        key("KP_Up", XKB_KEY_KP_Up, 91);
        key("KP_9", XKB_KEY_KP_9, 92);
        key("KP_Decimal", XKB_KEY_KP_Decimal, 65);
        key("KP_Delete", XKB_KEY_KP_Delete, 65);
        key("KP_Multiply", XKB_KEY_KP_Multiply, 67);
        key("KP_Add", XKB_KEY_KP_Add, 69);
        key("KP_Divide", XKB_KEY_KP_Divide, 75);
        key("KP_Subtract", XKB_KEY_KP_Subtract, 78);
        key("KP_Equal", XKB_KEY_KP_Equal, 81);
        // Outside the canonical space.
        key("eacute", XKB_KEY_eacute, unknownKeyCode);
        key("Cyrillic_a", XKB_KEY_Cyrillic_a, unknownKeyCode);
        key("XF86AudioMute", XKB_KEY_XF86AudioMute, unknownKeyCode);
        key("NoSymbol", XKB_KEY_NoSymbol, unknownKeyCode);

        modifier("Shift_L", XKB_KEY_Shift_L, ModifierKey::Shift);
        modifier("Shift_R", XKB_KEY_Shift_R, ModifierKey::Shift);
        modifier("Control_L", XKB_KEY_Control_L, ModifierKey::Command);
        modifier("Control_R", XKB_KEY_Control_R, ModifierKey::Command);
        modifier("Super_L", XKB_KEY_Super_L, ModifierKey::Control);
        modifier("Super_R", XKB_KEY_Super_R, ModifierKey::Control);
        modifier("Meta_L", XKB_KEY_Meta_L, ModifierKey::Control);
        modifier("Alt_L", XKB_KEY_Alt_L, ModifierKey::Option);
        modifier("Alt_R", XKB_KEY_Alt_R, ModifierKey::Option);
        modifier("Caps_Lock", XKB_KEY_Caps_Lock, ModifierKey::CapsLock);
        modifier("ISO_Level3_Shift", XKB_KEY_ISO_Level3_Shift, ModifierKey::Inert);
        modifier("Num_Lock", XKB_KEY_Num_Lock, ModifierKey::Inert);
    }
    void identifies() {
        QFETCH(quint32, keysym);
        QFETCH(quint16, keyCode);
        QFETCH(ModifierKey, modifier);
        const KeyIdentity identity = identifyKeysym(keysym);
        QCOMPARE(identity.keyCode, keyCode);
        QCOMPARE(identity.modifier, modifier);
    }
};

QTEST_APPLESS_MAIN(X11KeyIdentityTest)
#include "tst_x11keyidentity.moc"
