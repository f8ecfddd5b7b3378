#include "platform/linux/atspi/KeyBinding.h"

#include "platform/ModifierBits.h"
#include "platform/linux/system/MenuKeyNames.h"

#include <QStringList>

namespace cv::atspi {

namespace {

constexpr qint64 shiftBit = MenuModifier::shift;
constexpr qint64 optionBit = MenuModifier::option;
constexpr qint64 controlBit = MenuModifier::control;
constexpr qint64 noCommandBit = MenuModifier::noCommand;

// The key part of a binding, with its modifiers.
std::optional<KeyBinding> keyNamed(const QString& name, qint64 modifiers, bool keysymName) {
    const std::optional<MenuKey> key = menuKeyNamed(name, keysymName);
    if (!key) {
        return std::nullopt;
    }
    return KeyBinding{modifiers, key->character, key->virtualKey};
}

std::optional<KeyBinding> parseQtSequence(const QString& sequence, const QString& title) {
    // Only the first key of a multi-key sequence ("Ctrl+K, Ctrl+C") fits a menu shortcut's shape.
    const QString first = sequence.section(QStringLiteral(", "), 0, 0);
    QStringList parts = first.split(QLatin1Char('+'));
    if (first.endsWith(QLatin1String("++")) || first == QLatin1String("+")) {  // the key is "+" itself
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    if (parts.isEmpty() || parts.last().isEmpty()) {
        return std::nullopt;
    }
    const QString key = parts.takeLast();
    qint64 modifiers = noCommandBit;
    for (const QString& modifier : parts) {
        if (modifier == QLatin1String("Ctrl")) {
            modifiers &= ~noCommandBit;
        } else if (modifier == QLatin1String("Shift")) {
            modifiers |= shiftBit;
        } else if (modifier == QLatin1String("Alt")) {
            modifiers |= optionBit;
        } else if (modifier == QLatin1String("Meta")) {
            modifiers |= controlBit;
        } else {
            return std::nullopt;
        }
    }
    // An item without a shortcut reports its mnemonic, Alt and a letter of its title.
    if (modifiers == (noCommandBit | optionBit) && key.size() == 1 && key.at(0).isLetterOrNumber() &&
        title.contains(key, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    return keyNamed(key, modifiers, false);
}

std::optional<KeyBinding> fromGtkAccelerator(const QString& accelerator) {
    const std::optional<MenuKeyStroke> stroke = parseGtkAccelerator(accelerator);
    if (!stroke) {
        return std::nullopt;
    }
    return KeyBinding{stroke->modifiers, stroke->key.character, stroke->key.virtualKey};
}

}  // namespace

std::optional<KeyBinding> parseKeyBinding(const QString& binding, Toolkit toolkit, const QString& title) {
    if (binding.isEmpty()) {
        return std::nullopt;
    }
    // GTK's three fields; a lone accelerator (LibreOffice's inner bar) has the same shape.
    if (binding.count(QLatin1Char(';')) >= 2) {
        return fromGtkAccelerator(binding.section(QLatin1Char(';'), 2));
    }
    if (binding.startsWith(QLatin1Char('<'))) {
        return fromGtkAccelerator(binding);
    }
    if (toolkit == Toolkit::Gtk) {
        return std::nullopt;  // a bare mnemonic
    }
    return parseQtSequence(binding, title);
}

}  // namespace cv::atspi
