#pragma once

#include <QString>

#include <optional>

namespace cv::atspi {

// A menu shortcut as the accessibility interface carries it: modifier bits (1 Shift, 2 Option = Alt,
// 4 Control = Super, 8 no Command, where Command is Ctrl) and either the key's character or, for keys that
// type none, its canonical virtual key code.
struct KeyBinding {
    qint64 modifiers = 0;
    QString character;              // e.g. "z", ","; empty when virtualKey is set
    std::optional<int> virtualKey;  // e.g. 96 for F5, 117 for Delete

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

enum class Toolkit { Gtk, Qt, Other };

// Parses Action.GetKeyBinding(0). GTK answers "mnemonic;path;accelerator" with accelerators such as
// "<Primary><Shift>z" or "<Primary>minus" (keysym names; other toolkits' bridges write the same shape with
// the key's character, "<Control>-", "<Shift><Control> "); Qt answers a key sequence such as "Ctrl+Shift+Q",
// or, for an item without shortcut, its mnemonic ("Alt+T"), which is recognised against the title and
// dropped. None when there is no shortcut or the key has no place in the canonical key space.
std::optional<KeyBinding> parseKeyBinding(const QString& binding, Toolkit toolkit, const QString& title);

}  // namespace cv::atspi
