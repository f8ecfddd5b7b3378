#pragma once

#include <QIcon>
#include <QString>

namespace cv {

// The program's own icons, compiled in from data/icons.
enum class AppIcon {
    Application,  // the program's mark in colour: windows, the About window, the desktop entry
    Tray,         // the tray mark: dark lines in a light halo, readable on light and dark trays
    TrayUpdate,   // the tray mark with a badge: an update is available
};

// The resource path of `icon`'s SVG source.
QString appIconResource(AppIcon icon);

// `icon` drawn from its SVG at the sizes desktops ask for. The application icon is the theme's "cindervault"
// where the icon theme holds one (a theme that restyles applications), else ours; the tray icons are always
// ours, since no freedesktop name means "menu search" and the update badge must sit on the same mark.
QIcon appIcon(AppIcon icon);

}  // namespace cv
