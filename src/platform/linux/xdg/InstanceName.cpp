#include "platform/linux/xdg/InstanceName.h"

#include <unistd.h>

namespace cv {

namespace {

// "host:number.screen" → "host_number", ":number.screen" → "number"; only letters and digits survive.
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
    for (QChar& c : key) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80)) {
            c = u'_';
        }
    }
    return key.isEmpty() ? QStringLiteral("none") : key;
}

}  // namespace

QString residentInstanceName(uint uid, QStringView display, const QString& runtimeDir) {
    const QString name = QStringLiteral("cindervault-%1-%2").arg(uid).arg(displayKey(display));
    return runtimeDir.isEmpty() ? name : runtimeDir + u'/' + name;
}

QString residentInstanceName() {
    return residentInstanceName(uint(::getuid()), qEnvironmentVariable("DISPLAY"),
                                qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

}  // namespace cv
