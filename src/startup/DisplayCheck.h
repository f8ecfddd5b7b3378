#pragma once

#include <QString>

#include <optional>

namespace cv {

// Why the resident program has no display to show its windows on: neither X11 nor Wayland is named, or the
// X display named cannot be reached. None when it has one, or when the user chose Qt's platform
// (QT_QPA_PLATFORM). Asked before the application object, which would otherwise abort.
std::optional<QString> missingDisplay();

}  // namespace cv
