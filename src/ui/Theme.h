#pragma once

#include "platform/DesktopAppearance.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QPalette>
#include <QString>

namespace cv {

// The program's theme, as stored under "appearance": the desktop's own look, or a light or dark one of ours.
enum class ThemeChoice { system, light, dark };

// "light" and "dark" choose those; anything else, absent included, is the desktop's look.
ThemeChoice themeChoiceFromStored(const QString& appearance);

// Switches every window of the application at once: Light and Dark are the Fusion style with a light or a
// dark palette; System goes back to the style and palette the desktop gave the application at start, or,
// where the desktop asks for a dark look that its palette does not give Qt, to our dark one. Main thread,
// with a QApplication.
class Theme {
public:
    static void apply(ThemeChoice choice);
    static ThemeChoice current();
    // What the desktop asks for, which System follows (applied at once while System is chosen).
    static void setDesktopPreference(ColorSchemePreference preference);

    static QPalette lightPalette();
    static QPalette darkPalette();
};

// Applies the stored theme at once and again whenever the stored value changes, in this process or another,
// and the desktop's colour-scheme preference whenever it changes, for as long as it lives. The program keeps
// one from start to end.
class ThemeFollower : public QObject {
    Q_OBJECT
public:
    explicit ThemeFollower(Preferences& preferences, DesktopAppearance* desktop = nullptr,
                           QObject* parent = nullptr);
    ~ThemeFollower() override;

private:
    void applyStored();

    Preferences& preferences_;
    QMetaObject::Connection following_;
};

}  // namespace cv
