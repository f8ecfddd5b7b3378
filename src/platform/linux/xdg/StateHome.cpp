#include "platform/linux/xdg/StateHome.h"

#include <QDir>

namespace cv {

QString xdgStateHome() {
    const QString value = qEnvironmentVariable("XDG_STATE_HOME");
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return value;
    }
    return QDir::homePath() + QStringLiteral("/.local/state");
}

}  // namespace cv
