#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <optional>

namespace cv::atspi {

// The accessibility bus: a private D-Bus bus whose address the session bus's org.a11y.Bus hands out.
class AtspiBus {
public:
    // The bus address; none when the session bus or the accessibility launcher does not answer in time.
    // Blocks for at most `timeout`.
    static std::optional<QString> address(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

    // A connection to the accessibility bus under `name`, made on first use and shared afterwards by
    // everyone asking for that name (any thread). None when the bus cannot be reached.
    static std::optional<QDBusConnection> connection(const QString& name);

    // Whether the desktop's accessibility support is switched on (org.a11y.Status.IsEnabled); none when the
    // session bus does not answer.
    static std::optional<bool> isEnabled(std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));
    // Switches it on for the user: permanent, user-wide, and asynchronous (nothing is waited for).
    static void enable();
};

}  // namespace cv::atspi
