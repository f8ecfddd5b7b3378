#include "platform/linux/atspi/AtspiPresses.h"

#include "platform/linux/atspi/AtspiBusyApplications.h"
#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiElement.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/dbus/BusDaemon.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

namespace cv::atspi {

namespace {

// The echo of a press (see press) is awaited as long as a user may keep a dialog open.
constexpr int echoTimeoutMs = 24 * 3600 * 1000;

}  // namespace

AXError AtspiPresses::press(const AtspiElement& target) {
    std::optional<QDBusConnection> bus = readerConnection();
    if (!bus) {
        return AXError::NotTrusted;
    }
    // Qt serves no bus of its own and is not asked (it is not known to take unfamiliar calls well); it runs a
    // pressed item's dialog outside its handling of the bus, so the accessibility bus serves it.
    if (target.toolkit != Toolkit::Qt) {
        const ObjectRef application{target.ref.service, QDBusObjectPath(rootPath)};
        if (const std::optional<AXError> pressed = peerPress_.press(*bus, application, target.ref)) {
            return *pressed;
        }
        qCWarning(lcAccessibility, "%s serves no bus of its own: pressed over the accessibility bus",
                  qUtf8Printable(target.ref.service));
    }
    // Not waited for: the answer means nothing (GTK sends it before it runs the item, true for insensitive
    // items too; Qt only once the item's work is done, a modal dialog closed).
    const QDBusMessage press = CallPipeline::methodCall(target.ref.service, target.ref.path.path(),
                                                        actionInterface, QStringLiteral("DoAction"), {0});
    if (!bus->send(press)) {
        qCWarning(lcAccessibility, "the press of %s could not be sent: %s",
                  qUtf8Printable(target.ref.path.path()), qUtf8Printable(bus->lastError().message()));
        return AXError::Failure;
    }
    // The bus daemon answers calls in the order they came: once it has answered one sent behind the press,
    // the press has left this process, which may end now (the command line does).
    callNow(*bus, dbus::busDaemonCall(QStringLiteral("GetId")));
    // A GTK application runs the pressed item inside its handler of the press, and a modal dialog's loop with
    // it: it answers nothing until the dialog closes. A call sent right behind the press is answered only
    // then, so while that echo is out the application is known to be busy, and no read waits on it.
    const QDBusPendingCall echo =
        bus->asyncCall(accessibleCall(target.ref, QStringLiteral("GetRole")), echoTimeoutMs);
    busy_.pressSent(target.ref.service, echo);
    return AXError::Success;
}

void AtspiPresses::finish() {
    if (BlockingCall::permitted("waiting for presses")) {
        peerPress_.waitUntilReleased();
    }
}

}  // namespace cv::atspi
