#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace cv {

// A key the desktop itself binds for this program and reports the presses of (the desktop's global-shortcuts
// service), on X11 and Wayland alike. Main thread; nothing here waits on another process.
class DesktopShortcut : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString id;                // names the shortcut in `activated`
        QString description;       // what the desktop shows the user
        QString preferredTrigger;  // in the desktop's shortcut notation, e.g. "CTRL+ALT+space"
    };

    using QObject::QObject;

    // Where the install already has the desktop bind the key itself, from a file that runs the program's
    // command on a press: that file's path. A shortcut bound as well would fire twice for one press.
    virtual std::optional<QString> installedBinding() const = 0;

    // Asks the desktop to bind the shortcut; answered later by `bound` or `failed`, once.
    virtual void bind(const Request& request) = 0;

Q_SIGNALS:
    // The desktop bound it; `trigger` is how it describes the key (empty when it does not say).
    void bound(const QString& trigger);
    // No desktop service, or it refused or failed; `reason` says which.
    void failed(const QString& reason);
    void activated(const QString& id);
};

}  // namespace cv
