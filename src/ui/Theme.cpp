#include "ui/Theme.h"

#include "ui/ContrastStyle.h"

#include "settings/PreferenceKeys.h"
#include "util/Logging.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <optional>

namespace cv {

namespace {

struct DesktopLook {
    QString styleName;
    QPalette palette;
};

// The desktop's style and palette as the application had them before the first switch.
const DesktopLook& desktopLook() {
    static const DesktopLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

ThemeChoice& currentChoice() {
    static ThemeChoice choice = ThemeChoice::system;
    return choice;
}

ColorSchemePreference& desktopPreference() {
    static ColorSchemePreference preference = ColorSchemePreference::none;
    return preference;
}

// The look a choice comes to, by what the desktop gives and asks for.
enum class Look { desktop, light, dark };

Look lookFor(ThemeChoice choice, const DesktopLook& desktop) {
    switch (choice) {
        case ThemeChoice::light:
            return Look::light;
        case ThemeChoice::dark:
            return Look::dark;
        case ThemeChoice::system:
            break;
    }
    // A desktop that asks for dark but gives Qt a light palette (GNOME without a Qt theme of its own) gets
    // ours; one whose palette is already dark keeps its own style.
    const bool desktopPaletteIsDark = desktop.palette.color(QPalette::Window).lightness() < 128;
    return desktopPreference() == ColorSchemePreference::dark && !desktopPaletteIsDark ? Look::dark
                                                                                       : Look::desktop;
}

// None before the first switch, which puts even the desktop's look in place (with our Fusion).
std::optional<Look>& appliedLook() {
    static std::optional<Look> look;
    return look;
}

void setStyleAndPalette(QStyle* style, const QPalette& palette) {
    if (style) {
        QApplication::setStyle(style);
    }
    QApplication::setPalette(palette);
}

// Fusion, where the desktop gives Qt no style of its own, with our outlines: its own are as faint there.
QStyle* desktopStyle(const QString& name) {
    if (name.compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0) {
        return new ContrastStyle;
    }
    QStyle* style = QStyleFactory::create(name);
    if (!style) {
        qCWarning(lcApp) << "Theme: no style" << name << "; the current style is kept";
    }
    return style;
}

// Ours, once: light and dark share it, and switching between them keeps it.
QStyle* ourStyle() {
    return qobject_cast<ContrastStyle*>(QApplication::style()) ? nullptr : new ContrastStyle;
}

}  // namespace

ThemeChoice themeChoiceFromStored(const QString& appearance) {
    if (appearance == QLatin1StringView("light")) {
        return ThemeChoice::light;
    }
    if (appearance == QLatin1StringView("dark")) {
        return ThemeChoice::dark;
    }
    return ThemeChoice::system;
}

void Theme::apply(ThemeChoice choice) {
    const DesktopLook& desktop = desktopLook();  // taken before anything is switched
    currentChoice() = choice;
    const Look look = lookFor(choice, desktop);
    if (look == appliedLook()) {
        return;
    }
    appliedLook() = look;
    switch (look) {
        case Look::desktop:
            setStyleAndPalette(desktopStyle(desktop.styleName), desktop.palette);
            break;
        case Look::light:
            setStyleAndPalette(ourStyle(), lightPalette());
            break;
        case Look::dark:
            setStyleAndPalette(ourStyle(), darkPalette());
            break;
    }
}

void Theme::setDesktopPreference(ColorSchemePreference preference) {
    desktopPreference() = preference;
    apply(currentChoice());
}

ThemeChoice Theme::current() {
    return currentChoice();
}

QPalette Theme::lightPalette() {
    QPalette palette(QColor(0xEF, 0xEF, 0xEF));  // buttons, windows and the colours Qt derives from them
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x7A, 0xB8));  // white text on it stays readable
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x64, 0xC8));
    palette.setColor(QPalette::PlaceholderText, QColor(0x6B, 0x6B, 0x6B));  // readable on Base
    return palette;
}

QPalette Theme::darkPalette() {
    const QColor window(0x2B, 0x2B, 0x2B);
    const QColor text(0xE6, 0xE6, 0xE6);
    QPalette palette(text, window, window.lighter(150), window.darker(150), window.darker(120), text,
                     Qt::white, QColor(0x1E, 0x1E, 0x1E), window);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x72, 0xC0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x5A, 0xAA, 0xFF));
    palette.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));  // readable on Base and Window
    const QColor disabled(0x7F, 0x7F, 0x7F);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    return palette;
}

ThemeFollower::ThemeFollower(Preferences& preferences, DesktopAppearance* desktop, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    if (desktop) {
        Theme::setDesktopPreference(desktop->colorScheme());
        connect(desktop, &DesktopAppearance::colorSchemeChanged, this,
                [desktop] { Theme::setDesktopPreference(desktop->colorScheme()); });
    }
    applyStored();
    following_ = preferences_.onChange([this](const QStringList& keys) {
        if (keys.contains(PreferenceKeys::appearance)) {
            applyStored();
        }
    });
}

ThemeFollower::~ThemeFollower() {
    QObject::disconnect(following_);
}

void ThemeFollower::applyStored() {
    Theme::apply(themeChoiceFromStored(preferences_.appearance()));
}

}  // namespace cv
