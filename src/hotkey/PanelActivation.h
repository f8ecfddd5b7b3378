#pragma once

#include "hotkey/DesktopShortcutRoute.h"
#include "hotkey/HotkeyService.h"
#include "platform/DesktopKeyBinding.h"

#include <QObject>
#include <QString>

#include <optional>

namespace cv {

// The kind of session the program runs in, as the start-up reads it.
struct SessionKind {
    enum class Desktop { gnome, kde, other };
    bool wayland = false;
    // Whether an X display is there for the gesture's keyboard watch (X11, or XWayland in a Wayland session).
    bool x11Display = true;
    Desktop desktop = Desktop::other;
    QString toggleCommand = QStringLiteral("cindervault toggle");  // as a desktop's shortcut runs it
    QString doctorCommand = QStringLiteral("cindervault doctor");  // as a terminal runs it
};

// How the panel opens in this session.
struct PanelOpening {
    enum class Route {
        gesture,         // X11: the gesture watched on the whole session
        gnomeShortcut,   // GNOME's custom shortcut of ours
        kdeShortcut,     // KDE's global shortcut from the installed file
        portalShortcut,  // the desktop portal's global shortcut of ours
        none,            // Wayland, and no key bound
    };
    Route route = Route::gesture;
    // The desktop's key that opens the panel, as the desktop names it; none where it is not known.
    std::optional<QString> key;
    // Wayland: the gesture is seen in X11 applications (under XWayland) only, where the watch runs at all.
    bool gestureInX11ApplicationsOnly = false;
    // No key, but one button sets it up (GNOME).
    bool canSetUp = false;
    // The gesture's watch cannot run where it should: what the inactive-hotkey warning is about.
    bool gestureInactive = false;
    // Whether the watch needs the accessibility permission: only then is granting it the fix; otherwise the
    // session refused the watch, and the doctor command says why.
    bool watchNeedsPermission = false;
    SessionKind::Desktop desktop = SessionKind::Desktop::other;
    QString toggleCommand;
    QString doctorCommand;

    bool operator==(const PanelOpening&) const = default;
};

// The one answer to "how does the panel open in this session", for the settings, the tray and the first-run
// window: from the session's kind, the gesture's watch, GNOME's custom shortcut and the desktop's global
// shortcut. `changed` follows the watch and the global shortcut; GNOME's settings are read again at
// refresh(), which whoever shows or changes that shortcut calls. Where KDE binds the installed file's key, it
// tells the gesture's watch to leave that key to the desktop. Main thread.
class PanelActivation : public QObject {
    Q_OBJECT
public:
    // `gnome` and `route`: none where the program has no such binding.
    PanelActivation(SessionKind session, HotkeyService& hotkey, DesktopKeyBinding* gnome,
                    DesktopShortcutRoute* route, QObject* parent = nullptr);

    PanelOpening current() const;
    const SessionKind& session() const { return session_; }
    DesktopKeyBinding* gnomeShortcut() const { return gnome_ && gnome_->isAvailable() ? gnome_ : nullptr; }

    // Reads again; emits `changed` when the answer differs from the last one.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void stepAsideForTheDesktopKey();

    SessionKind session_;
    HotkeyService& hotkey_;
    DesktopKeyBinding* gnome_;
    DesktopShortcutRoute* route_;
    PanelOpening last_;
};

}  // namespace cv
