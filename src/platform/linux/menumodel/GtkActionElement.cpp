#include "platform/linux/menumodel/GtkActionElement.h"

#include "platform/linux/dbus/BusDaemon.h"
#include "platform/linux/menumodel/GtkMenuModel.h"
#include "platform/linux/menumodel/GtkSessionBus.h"
#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace cv::gtkmenu {

namespace {

bool isReply(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// A pending Activate is dropped after this: the application answers it whenever its action ends.
constexpr std::chrono::seconds activateExpiry{30};
constexpr std::chrono::milliseconds answerPoll{2};

}  // namespace

GtkActionElement::GtkActionElement(QString busName, QString objectPath, QString action, QVariant target,
                                   QList<ActionAt> openers, Timing timing)
    : busName_(std::move(busName))
    , objectPath_(std::move(objectPath))
    , action_(std::move(action))
    , target_(std::move(target))
    , openers_(std::move(openers))
    , timing_(timing) {}

QByteArray GtkActionElement::identity() const {
    QByteArray id = busName_.toUtf8() + ' ' + objectPath_.toUtf8() + ' ' + action_.toUtf8();
    if (target_.isValid()) {
        id += ' ' + signatureOf(target_).toUtf8() + ':' + target_.toString().toUtf8();
    }
    return id;
}

std::optional<bool> GtkActionElement::enabledNow() const {
    QDBusConnection connection = menuBusConnection();
    const auto setOpen = [&](const ActionAt& opener, bool open) {
        return methodCall(busName_, opener.objectPath, actionsInterface, QStringLiteral("SetState"),
                          {opener.action, QVariant::fromValue(QDBusVariant(open)), QVariantMap()});
    };
    // Opened in order and waited for, so that each menu's states are computed before the question; closed
    // afterwards without waiting (the bus keeps the order).
    for (const ActionAt& opener : openers_) {
        if (!isReply(callAndWait(connection, setOpen(opener, true), timing_.callTimeout))) {
            break;
        }
    }
    const QDBusMessage reply = callAndWait(
        connection,
        methodCall(busName_, objectPath_, actionsInterface, QStringLiteral("Describe"), {action_}),
        timing_.callTimeout);
    for (auto opener = openers_.crbegin(); opener != openers_.crend(); ++opener) {
        connection.send(setOpen(*opener, false));
    }
    if (const std::optional<ActionDescription> description = parseDescribe(reply)) {
        return description->enabled;
    }
    if (isApplicationError(reply)) {
        return false;  // the application answered that it has no such action (any more)
    }
    return std::nullopt;
}

AXError GtkActionElement::press() const {
    if (!BlockingCall::permitted("a GTK action's activation")) {
        return AXError::CannotComplete;
    }
    QVariantList parameter;
    if (target_.isValid()) {
        parameter.append(target_);  // each value of the list goes as a variant of its own type
    }
    const QDBusMessage message =
        methodCall(busName_, objectPath_, actionsInterface, QStringLiteral("Activate"),
                   {action_, QVariant::fromValue(parameter), QVariantMap()});
    QDBusConnection connection = menuBusConnection();
    const QDBusPendingCall pending =
        connection.asyncCall(message, int(std::chrono::milliseconds(activateExpiry).count()));
    const QDeadlineTimer deadline(timing_.pressAnswerWait);
    while (!pending.isFinished() && !deadline.hasExpired()) {
        QThread::msleep(quint64(answerPoll.count()));
    }
    if (!pending.isFinished()) {
        qCDebug(lcMenu) << "activation of" << action_ << "at" << busName_ << objectPath_
                        << "not answered yet (a dialog it opened, maybe): taken";
        return AXError::Success;
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage && !dbus::isNoAnswer(reply)) {
        qCWarning(lcMenu, "%s refused the activation of %s: %s", qUtf8Printable(busName_),
                  qUtf8Printable(action_), qUtf8Printable(reply.errorMessage()));
        return AXError::Failure;
    }
    return AXError::Success;
}

}  // namespace cv::gtkmenu
