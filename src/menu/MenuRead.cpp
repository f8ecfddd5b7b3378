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
    // Advice only where it helps: the menus of such an application stay filled once opened.
    const QString advice = read.filling == MenuFilling::OnOpeningKept
                               ? QStringLiteral("; open each menu once, then try again")
                               : QString();
    switch (read.status) {
        case MenuReadStatus::Complete:
            if (read.unfilledMenus > 0) {
                return QStringLiteral("%1 fills %2 only when opened: their items are missing%3")
                    .arg(app,
                         read.unfilledMenus == 1 ? QStringLiteral("1 of its menus")
                                                 : QStringLiteral("%1 of its menus").arg(read.unfilledMenus),
                         advice);
            }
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
            return QStringLiteral("%1 fills its menus only when they are opened%2").arg(app, advice);
    }
    return {};
}

QString shortMenuReadNote(const MenuRead& read) {
    if (read.status == MenuReadStatus::Partial) {
        return QStringLiteral("incomplete");
    }
    if (read.unfilledMenus > 0) {
        return read.unfilledMenus == 1 ? QStringLiteral("1 menu not filled")
                                       : QStringLiteral("%1 menus not filled").arg(read.unfilledMenus);
    }
    return {};
}

}  // namespace cv
