#include "menu/MenuRead.h"

namespace cv {

QString describeApplication(const RunningApplication& app) {
    return QStringLiteral("%1 (pid %2)")
        .arg(app.localizedName.value_or(QStringLiteral("The application")))
        .arg(app.processIdentifier);
}

QString describeMenuRead(const MenuRead& read) {
    const QString app =
        read.application ? describeApplication(*read.application) : QStringLiteral("The application");
    switch (read.status) {
        case MenuReadStatus::Complete:
            return {};
        case MenuReadStatus::Partial:
            return QStringLiteral("%1 answered only part of its menus in time; some items are missing")
                .arg(app);
        case MenuReadStatus::NoApplication:
            return QStringLiteral("No application is in front");
        case MenuReadStatus::Unavailable:
            return QStringLiteral("The accessibility bus is not available");
        case MenuReadStatus::NotRegistered:
            return QStringLiteral(
                       "%1 is not on the accessibility bus: its toolkit offers no accessibility, or it "
                       "started "
                       "before accessibility support was on")
                .arg(app);
        case MenuReadStatus::NotAnswering:
            return QStringLiteral("%1 is not answering").arg(app);
        case MenuReadStatus::NoMenuBar:
            return QStringLiteral("%1 has no menu bar").arg(app);
        case MenuReadStatus::MenusNotFilled:
            return QStringLiteral(
                       "%1 fills its menus only when they are opened; open each menu once, then try again")
                .arg(app);
    }
    return {};
}

}  // namespace cv
