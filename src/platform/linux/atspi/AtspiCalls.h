#pragma once

#include "platform/Accessibility.h"
#include "platform/linux/atspi/CallPipeline.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>
#include <optional>

namespace cv::atspi {

// How this program's calls of the accessibility interface wait, and over what: bounds short enough that an
// application that does not answer (stopped, or busy in a modal dialog) costs about a second.

// One call.
inline constexpr std::chrono::milliseconds callTimeout{1500};
// The first call of a read: an application that does not answer it is not read further.
inline constexpr std::chrono::milliseconds probeTimeout{1000};
// A batch of calls in flight at once (a pipeline's run).
inline constexpr std::chrono::milliseconds readDeadline{2000};
inline constexpr CallPipeline::Limits pipelineLimits{callTimeout, 512};

// The connection the accessibility interface's calls share (a menu read's walk goes over the reading
// thread's own, see CallPipeline). Connecting the first time waits on the bus: worker threads only.
std::optional<QDBusConnection> readerConnection();

// One call, waited for at most `timeout`; refused on the main thread (the refusal reads as no reply).
QDBusMessage callNow(QDBusConnection& connection, const QDBusMessage& message,
                     std::chrono::milliseconds timeout = callTimeout);

// What a failed call's reply means to the caller: CannotComplete when the application did not answer in
// time, InvalidElement when it or the object is gone, Failure otherwise (and for a reply that is no error).
AXError errorOf(const QDBusMessage& reply);

}  // namespace cv::atspi
