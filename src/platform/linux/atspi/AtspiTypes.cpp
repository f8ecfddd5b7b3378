#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusMetaType>

namespace cv::atspi {

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectRef& ref) {
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectRef& ref) {
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<ObjectRef>();
        qDBusRegisterMetaType<QList<ObjectRef>>();
        return true;
    }();
    Q_UNUSED(registered);
}

QString roleName(quint32 role, const QString& name, bool childless) {
    switch (role) {
        case Role::menuBar:
            return QStringLiteral("AXMenuBar");
        case Role::popupMenu:
            return QStringLiteral("AXMenu");
        case Role::menu:
            return name.isEmpty() || childless ? QStringLiteral("AXMenu") : QStringLiteral("AXMenuItem");
        case Role::menuItem:
        case Role::checkMenuItem:
        case Role::radioMenuItem:
        case Role::checkBox:  // in a menu: Java's check-box items
            return QStringLiteral("AXMenuItem");
        case Role::separator:
            return QStringLiteral("AXSeparator");
        default:
            return QStringLiteral("AXUnknown");
    }
}

}  // namespace cv::atspi
