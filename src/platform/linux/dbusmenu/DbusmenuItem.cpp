#include "platform/linux/dbusmenu/DbusmenuItem.h"

#include "platform/linux/dbusmenu/DbusmenuCalls.h"
#include "platform/linux/dbusmenu/DbusmenuLayout.h"
#include "util/Logging.h"

#include <QDBusVariant>

namespace cv::dbusmenu {

DbusmenuItem::DbusmenuItem(QString connectionName, QString service, QString path, int id, QString title,
                           std::chrono::milliseconds timeout)
    : connectionName_(std::move(connectionName))
    , service_(std::move(service))
    , path_(std::move(path))
    , id_(id)
    , title_(std::move(title))
    , timeout_(timeout) {}

QByteArray DbusmenuItem::identity() const {
    return (QStringLiteral("dbusmenu\n%1\n%2\n%3").arg(service_, path_).arg(id_)).toUtf8();
}

std::optional<bool> DbusmenuItem::enabledNow() const {
    QDBusConnection bus(connectionName_);
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    const QStringList names = {QStringLiteral("enabled"), QStringLiteral("visible"), QStringLiteral("label"),
                               QStringLiteral("type")};
    const QDBusMessage reply = blockingCall(bus,
                                            menuCall(service_, path_, QStringLiteral("GetGroupProperties"),
                                                     {QVariant::fromValue(QList<int>{id_}), names}),
                                            timeout_);
    if (isUnknownMethod(reply)) {
        return enabledByProperty(bus);
    }
    if (!isAnswer(reply) || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const auto items = readGroupProperties(reply.arguments().constFirst());
    if (!items) {
        return std::nullopt;
    }
    for (const auto& [id, properties] : *items) {
        if (id != id_) {
            continue;
        }
        // The id names another item now (the application rebuilt its menus): it is not the one read.
        if (properties.contains(QStringLiteral("label")) && labelText(labelOf(properties)) != title_) {
            qCDebug(lcMenu) << "dbusmenu item" << id_ << "of" << service_ << "is no longer" << title_;
            return std::nullopt;
        }
        if (isSeparator(properties)) {
            return std::nullopt;
        }
        return isEnabled(properties) && isVisible(properties);
    }
    return std::nullopt;  // the item is gone
}

AXError DbusmenuItem::press() const {
    QDBusConnection bus(connectionName_);
    if (!bus.isConnected()) {
        return AXError::Failure;
    }
    // The timestamp is the X server time of the user's click where a desktop has one; 0 stands for "now".
    const QDBusMessage event =
        menuCall(service_, path_, QStringLiteral("Event"),
                 {id_, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(qint32(0))), quint32(0)});
    const QDBusMessage reply = blockingCall(bus, event, pressAnswerWait);
    if (isAnswer(reply)) {
        return AXError::Success;
    }
    if (isTimeout(reply)) {
        // Taken: an application that runs the item (a modal dialog's loop with it) in its handler answers
        // once it is done.
        qCDebug(lcMenu) << "dbusmenu press of" << title_ << "not answered yet: taken";
        return AXError::Success;
    }
    qCDebug(lcMenu) << "dbusmenu press of" << title_ << "failed:" << reply.errorName()
                    << reply.errorMessage();
    return isGone(reply) ? AXError::InvalidElement : AXError::Failure;
}

std::optional<bool> DbusmenuItem::enabledByProperty(QDBusConnection& bus) const {
    const QDBusMessage reply = blockingCall(
        bus, menuCall(service_, path_, QStringLiteral("GetProperty"), {id_, QStringLiteral("enabled")}),
        timeout_);
    if (!isAnswer(reply) || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<bool>()) {
        return std::nullopt;
    }
    return value.toBool();
}

}  // namespace cv::dbusmenu
