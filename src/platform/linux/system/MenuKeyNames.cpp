#include "platform/linux/system/MenuKeyNames.h"

#include "platform/ModifierBits.h"

#include <QHash>

#include <xkbcommon/xkbcommon.h>

namespace cv {

namespace {

// Keys that type no character, by X keysym name and by Qt's portable name, in the canonical key space.
const QHash<QString, int>& virtualKeysByName() {
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> k = {
            {QStringLiteral("Return"), 36},
            {QStringLiteral("KP_Enter"), 36},
            {QStringLiteral("Enter"), 36},
            {QStringLiteral("Tab"), 48},
            {QStringLiteral("ISO_Left_Tab"), 48},
            {QStringLiteral("Backtab"), 48},
            {QStringLiteral("space"), 49},
            {QStringLiteral("Space"), 49},
            {QStringLiteral(" "), 49},
            {QStringLiteral("BackSpace"), 51},
            {QStringLiteral("Backspace"), 51},
            {QStringLiteral("Escape"), 53},
            {QStringLiteral("Esc"), 53},
            {QStringLiteral("Help"), 114},
            {QStringLiteral("Home"), 115},
            {QStringLiteral("KP_Home"), 115},
            {QStringLiteral("Prior"), 116},
            {QStringLiteral("Page_Up"), 116},
            {QStringLiteral("KP_Prior"), 116},
            {QStringLiteral("KP_Page_Up"), 116},
            {QStringLiteral("PgUp"), 116},
            {QStringLiteral("Delete"), 117},
            {QStringLiteral("KP_Delete"), 117},
            {QStringLiteral("Del"), 117},
            {QStringLiteral("End"), 119},
            {QStringLiteral("KP_End"), 119},
            {QStringLiteral("Next"), 121},
            {QStringLiteral("Page_Down"), 121},
            {QStringLiteral("KP_Next"), 121},
            {QStringLiteral("KP_Page_Down"), 121},
            {QStringLiteral("PgDown"), 121},
            {QStringLiteral("Left"), 123},
            {QStringLiteral("KP_Left"), 123},
            {QStringLiteral("Right"), 124},
            {QStringLiteral("KP_Right"), 124},
            {QStringLiteral("Down"), 125},
            {QStringLiteral("KP_Down"), 125},
            {QStringLiteral("Up"), 126},
            {QStringLiteral("KP_Up"), 126},
        };
        static const int functionKeys[] = {122, 120, 99,  118, 96,  97,  98, 100,
                                           101, 109, 103, 111, 105, 107, 113};
        for (int i = 0; i < 15; ++i) {
            k.insert(QStringLiteral("F%1").arg(i + 1), functionKeys[i]);
        }
        return k;
    }();
    return keys;
}

// Keys without a virtual key code, by X keysym name and by Qt's portable name: the function-key character
// that menus carry for them (the F13 to F35 range, Insert, Print, Pause, Menu).
const QHash<QString, char16_t>& functionCharactersByName() {
    static const QHash<QString, char16_t> keys = [] {
        QHash<QString, char16_t> k = {
            {QStringLiteral("Insert"), 0xF727},  {QStringLiteral("KP_Insert"), 0xF727},
            {QStringLiteral("Ins"), 0xF727},     {QStringLiteral("Print"), 0xF72E},
            {QStringLiteral("Sys_Req"), 0xF72E}, {QStringLiteral("SysReq"), 0xF72E},
            {QStringLiteral("Pause"), 0xF730},   {QStringLiteral("Break"), 0xF730},
            {QStringLiteral("Menu"), 0xF735},
        };
        for (int i = 16; i <= 35; ++i) {
            k.insert(QStringLiteral("F%1").arg(i), char16_t(0xF70F + i - 12));
        }
        return k;
    }();
    return keys;
}

bool isOneCharacter(const QString& name) {
    return name.size() == 1 || (name.size() == 2 && name.at(0).isHighSurrogate());
}

}  // namespace

std::optional<MenuKey> menuKeyNamed(const QString& name, bool keysymName) {
    if (const auto key = virtualKeysByName().constFind(name); key != virtualKeysByName().cend()) {
        return MenuKey{{}, key.value()};
    }
    if (const auto key = functionCharactersByName().constFind(name);
        key != functionCharactersByName().cend()) {
        return MenuKey{QString(QChar(key.value())), std::nullopt};
    }
    // A character key gives its (lower-case) character. A keysym name that is not one ("-", "/", "+" as some
    // toolkits' bridges write them) is taken as the character it is.
    QString character;
    if (keysymName) {
        const xkb_keysym_t keysym = xkb_keysym_from_name(name.toUtf8().constData(), XKB_KEYSYM_NO_FLAGS);
        const char32_t scalar = keysym == XKB_KEY_NoSymbol ? 0 : xkb_keysym_to_utf32(keysym);
        if (scalar >= 0x20 && scalar != 0x7F) {
            character = QString::fromUcs4(&scalar, 1);
        }
    }
    if (character.isEmpty() && isOneCharacter(name) && name.at(0).unicode() > 0x20 &&
        name.at(0).unicode() != 0x7F) {
        character = name;
    }
    if (character.isEmpty()) {
        return std::nullopt;
    }
    return MenuKey{character.toLower(), std::nullopt};
}

std::optional<MenuKeyStroke> parseGtkAccelerator(const QString& accelerator) {
    qint64 modifiers = MenuModifier::noCommand;
    qsizetype at = 0;
    while (at < accelerator.size() && accelerator.at(at) == QLatin1Char('<')) {
        const qsizetype close = accelerator.indexOf(QLatin1Char('>'), at);
        if (close < 0) {
            break;  // "<Control><": the key is "<" itself
        }
        const QString modifier = accelerator.mid(at + 1, close - at - 1).toLower();
        if (modifier == QLatin1String("primary") || modifier == QLatin1String("control") ||
            modifier == QLatin1String("ctrl") || modifier == QLatin1String("ctl")) {
            modifiers &= ~MenuModifier::noCommand;
        } else if (modifier == QLatin1String("shift") || modifier == QLatin1String("shft")) {
            modifiers |= MenuModifier::shift;
        } else if (modifier == QLatin1String("alt") || modifier == QLatin1String("mod1")) {
            modifiers |= MenuModifier::option;
        } else if (modifier == QLatin1String("super") || modifier == QLatin1String("meta") ||
                   modifier == QLatin1String("hyper") || modifier == QLatin1String("mod4")) {
            modifiers |= MenuModifier::control;
        }
        at = close + 1;
    }
    const QString name = accelerator.mid(at);
    const std::optional<MenuKey> key = name.isEmpty() ? std::nullopt : menuKeyNamed(name, true);
    if (!key) {
        return std::nullopt;
    }
    return MenuKeyStroke{*key, modifiers};
}

}  // namespace cv
