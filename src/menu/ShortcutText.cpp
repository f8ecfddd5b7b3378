#include "menu/ShortcutText.h"

#include <QStringList>

namespace cv {

namespace {

// The desktop name of each key glyph; a glyph not listed is already its own name (F5, Space, Help).
QString desktopKeyName(const QString& glyph) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("↑"), QStringLiteral("Up")},
        {QStringLiteral("↓"), QStringLiteral("Down")},
        {QStringLiteral("←"), QStringLiteral("Left")},
        {QStringLiteral("→"), QStringLiteral("Right")},
        {QStringLiteral("⌫"), QStringLiteral("Backspace")},
        {QStringLiteral("⌦"), QStringLiteral("Delete")},
        {QStringLiteral("↖"), QStringLiteral("Home")},
        {QStringLiteral("↘"), QStringLiteral("End")},
        {QStringLiteral("⇞"), QStringLiteral("Page Up")},
        {QStringLiteral("⇟"), QStringLiteral("Page Down")},
        {QStringLiteral("⏎"), QStringLiteral("Return")},
        {QStringLiteral("⇥"), QStringLiteral("Tab")},
        {QStringLiteral("⎋"), QStringLiteral("Esc")},
    };
    return names.value(glyph, glyph);
}

QString composeShortcut(const QString& keyGlyph, qint64 modifiers, ShortcutStyle style) {
    const bool control = modifiers & MenuModifier::control;
    const bool option = modifiers & MenuModifier::option;
    const bool shift = modifiers & MenuModifier::shift;
    const bool command = !(modifiers & MenuModifier::noCommand);
    if (style == ShortcutStyle::Glyphs) {
        QString text;
        if (control)
            text += QStringLiteral("⌃");
        if (option)
            text += QStringLiteral("⌥");
        if (shift)
            text += QStringLiteral("⇧");
        if (command)
            text += QStringLiteral("⌘");
        return text + keyGlyph;
    }
    QStringList pieces;
    if (command)
        pieces << QStringLiteral("Ctrl");
    if (option)
        pieces << QStringLiteral("Alt");
    if (shift)
        pieces << QStringLiteral("Shift");
    if (control)
        pieces << QStringLiteral("Super");
    pieces << desktopKeyName(keyGlyph);
    return pieces.join(QLatin1Char('+'));
}

}  // namespace

std::optional<QString> specialKeyText(const QString& commandCharacter) {
    if (commandCharacter.isEmpty()) {
        return std::nullopt;
    }
    const char32_t scalar = commandCharacter.at(0).isHighSurrogate() && commandCharacter.size() > 1
                                ? QChar::surrogateToUcs4(commandCharacter.at(0), commandCharacter.at(1))
                                : commandCharacter.at(0).unicode();
    if (scalar >= 0xF704 && scalar <= 0xF726) {  // F1 to F35
        return QStringLiteral("F%1").arg(scalar - 0xF703);
    }
    switch (scalar) {
        case 0xF700:
            return QStringLiteral("↑");
        case 0xF701:
            return QStringLiteral("↓");
        case 0xF702:
            return QStringLiteral("←");
        case 0xF703:
            return QStringLiteral("→");
        case 0xF728:
            return QStringLiteral("⌫");
        case 0xF729:
            return QStringLiteral("↖");
        case 0xF72B:
            return QStringLiteral("↘");
        case 0xF72C:
            return QStringLiteral("⇞");
        case 0xF72D:
            return QStringLiteral("⇟");
        case 0x0003:
        case 0x000D:
            return QStringLiteral("⏎");
        case 0x0009:
            return QStringLiteral("⇥");
        case 0x001B:
            return QStringLiteral("⎋");
        case 0x0020:
            return QStringLiteral("Space");
        case 0x007F:
            return QStringLiteral("⌫");
        // Keys of PC keyboards that have no glyph: their names.
        case 0xF727:
            return QStringLiteral("Ins");
        case 0xF72E:
            return QStringLiteral("Print");
        case 0xF730:
            return QStringLiteral("Pause");
        case 0xF735:
            return QStringLiteral("Menu");
        default:
            return std::nullopt;
    }
}

const QHash<int, QString>& virtualKeyNames() {
    static const QHash<int, QString> names = {
        {36, QStringLiteral("⏎")},    {48, QStringLiteral("⇥")},    {49, QStringLiteral("Space")},
        {51, QStringLiteral("⌫")},    {53, QStringLiteral("⎋")},    {96, QStringLiteral("F5")},
        {97, QStringLiteral("F6")},   {98, QStringLiteral("F7")},   {99, QStringLiteral("F3")},
        {100, QStringLiteral("F8")},  {101, QStringLiteral("F9")},  {103, QStringLiteral("F11")},
        {105, QStringLiteral("F13")}, {107, QStringLiteral("F14")}, {109, QStringLiteral("F10")},
        {111, QStringLiteral("F12")}, {113, QStringLiteral("F15")}, {114, QStringLiteral("Help")},
        {115, QStringLiteral("↖")},   {116, QStringLiteral("⇞")},   {117, QStringLiteral("⌦")},
        {118, QStringLiteral("F4")},  {119, QStringLiteral("↘")},   {120, QStringLiteral("F2")},
        {121, QStringLiteral("⇟")},   {122, QStringLiteral("F1")},  {123, QStringLiteral("←")},
        {124, QStringLiteral("→")},   {125, QStringLiteral("↓")},   {126, QStringLiteral("↑")},
    };
    return names;
}

QString shortcutText(const QString& commandCharacter, qint64 modifiers, ShortcutStyle style) {
    return composeShortcut(specialKeyText(commandCharacter).value_or(commandCharacter.toUpper()), modifiers,
                           style);
}

QString shortcutText(int virtualKeyCode, qint64 modifiers, ShortcutStyle style) {
    return composeShortcut(virtualKeyNames().value(virtualKeyCode, QStringLiteral("?")), modifiers, style);
}

QString keyCharacter(quint16 keyCode, KeyboardLayout& layout) {
    const QString text = layout.keyText(keyCode);
    return text.isEmpty() ? QStringLiteral("?") : text.toUpper();
}

QString keyShortcutText(quint16 keyCode, quint64 flags, KeyboardLayout& layout, ShortcutStyle style) {
    const auto named = virtualKeyNames().constFind(keyCode);
    const QString key = named != virtualKeyNames().constEnd() ? *named : keyCharacter(keyCode, layout);
    // The same pieces as a menu shortcut's: its bits name the modifiers that are held.
    qint64 modifiers = 0;
    if (flags & ModifierFlag::control)
        modifiers |= MenuModifier::control;
    if (flags & ModifierFlag::option)
        modifiers |= MenuModifier::option;
    if (flags & ModifierFlag::shift)
        modifiers |= MenuModifier::shift;
    if (!(flags & ModifierFlag::command))
        modifiers |= MenuModifier::noCommand;
    return composeShortcut(key, modifiers, style);
}

QString modifierGlyphs(quint64 flags) {
    QString text;
    if (flags & ModifierFlag::control)
        text += QStringLiteral("⌃");
    if (flags & ModifierFlag::option)
        text += QStringLiteral("⌥");
    if (flags & ModifierFlag::shift)
        text += QStringLiteral("⇧");
    if (flags & ModifierFlag::command)
        text += QStringLiteral("⌘");
    return text;
}

}  // namespace cv
