#include "platform/linux/xdg/InstanceName.h"

#include <unistd.h>

namespace cv {

namespace {

// "host:number.screen" → "host_number", ":number.screen" → "number".
QString displayKey(QStringView display) {
    const qsizetype colon = display.lastIndexOf(u':');
    QString key;
    if (colon < 0) {
        key = display.toString();
    } else {
        const QStringView host = display.left(colon);
        QStringView number = display.mid(colon + 1);
        number = number.left(number.indexOf(u'.'));  // indexOf -1: all of it
        key = host.isEmpty() ? number.toString() : host.toString() + u'_' + number.toString();
    }
    return key;
}

// Only letters and digits survive; the rest would be path characters in the socket's name.
QString safeKey(QString key) {
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80)) {
            c = u'_';
        }
    }
    return key.isEmpty() ? QStringLiteral("none") : key;
}

// "wayland-0" and "$XDG_RUNTIME_DIR/wayland-0" are one socket, so one session.
QString waylandKey(QStringView waylandDisplay, const QString& runtimeDir) {
    QStringView name = waylandDisplay;
    if (!runtimeDir.isEmpty() && name.startsWith(runtimeDir) &&
        name.mid(runtimeDir.size()).startsWith(u'/')) {
        name = name.mid(runtimeDir.size() + 1);
    }
    return QStringLiteral("wl_") + name.toString();
}

}  // namespace

QString residentInstanceName(uint uid, QStringView display, QStringView waylandDisplay,
                             const QString& runtimeDir) {
    const QString session =
        waylandDisplay.isEmpty() ? displayKey(display) : waylandKey(waylandDisplay, runtimeDir);
    const QString name = QStringLiteral("cindervault-%1-%2").arg(uid).arg(safeKey(session));
    return runtimeDir.isEmpty() ? name : runtimeDir + u'/' + name;
}

QString residentInstanceName() {
    return residentInstanceName(uint(::getuid()), qEnvironmentVariable("DISPLAY"),
                                qEnvironmentVariable("WAYLAND_DISPLAY"),
                                qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

}  // namespace cv
