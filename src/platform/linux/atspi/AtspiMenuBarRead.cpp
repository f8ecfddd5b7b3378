#include "platform/linux/atspi/AtspiMenuBarRead.h"

#include "platform/linux/atspi/AtspiBusyApplications.h"
#include "platform/linux/atspi/AtspiCalls.h"
#include "platform/linux/atspi/AtspiMessages.h"
#include "platform/linux/atspi/AtspiWindowHistory.h"

#include "util/Logging.h"

namespace cv::atspi {

std::variant<std::shared_ptr<const MenuTree>, AXError> AtspiMenuBarRead::read(const ObjectRef& ref) {
    std::optional<QDBusConnection> bus = readerConnection();
    if (!bus) {
        return AXError::NotTrusted;
    }
    if (busy_.pressInProgress(ref.service)) {
        // Toolkits that run a pressed item inside the press (a modal dialog's loop among them) answer
        // nothing until it returns: no call is made to find that out again.
        qCInfo(lcAccessibility, "%s is still busy with a press: not read", qUtf8Printable(ref.service));
        return AXError::CannotComplete;
    }
    if (busy_.recentlySilent(ref.service)) {
        qCInfo(lcAccessibility, "%s did not answer a moment ago: not read", qUtf8Printable(ref.service));
        return AXError::CannotComplete;
    }
    // One short call first: an application that does not answer costs this one wait, not a read's worth.
    const QDBusMessage probe =
        callNow(*bus, propertyCall(ref, applicationInterface, QStringLiteral("ToolkitName")), probeTimeout);
    busy_.noteSilence(ref.service, probe);
    if (const AXError error = errorOf(probe);
        probe.type() == QDBusMessage::ErrorMessage &&
        (error == AXError::CannotComplete || error == AXError::InvalidElement)) {
        qCWarning(lcAccessibility, "%s does not answer: %s", qUtf8Printable(ref.service),
                  qUtf8Printable(probe.errorMessage()));
        return error;
    }
    const bool sequential = mode_ == Mode::Sequential;
    const bool pipelined = mode_ == Mode::Pipelined;
    MenuReadMemory::Read memory = pipelined ? bindings_.memoryOf(ref.service) : MenuReadMemory::Read();
    AtspiMenuTreeReader reader(*bus, sequential ? CallPipeline::Limits{callTimeout, 1} : pipelineLimits,
                               pipelined, windows_.recent(ref.service), pipelined ? &memory : nullptr,
                               transport_);
    const QDeadlineTimer deadline =
        sequential ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(readDeadline);
    // The probe's answer is the toolkit: the read does not ask again.
    const std::optional<QString> toolkitName = replyValue<QString>(probe);
    std::shared_ptr<const MenuTree> tree =
        reader.read(ref, toolkitName ? toolkitNamed(*toolkitName) : Toolkit::Other, deadline);
    if (!tree) {
        if (deadline.hasExpired()) {
            qCWarning(lcAccessibility, "%s did not show its menu bar in time", qUtf8Printable(ref.service));
            return AXError::CannotComplete;
        }
        return AXError::NoValue;
    }
    if (deadline.hasExpired()) {
        qCWarning(lcAccessibility, "%s answered only part of its menus in time", qUtf8Printable(ref.service));
    }
    if (pipelined && !tree->popovers) {
        bindings_.keep(ref.service, std::move(memory), tree->bindingsKept);
    }
    return tree;
}

}  // namespace cv::atspi
