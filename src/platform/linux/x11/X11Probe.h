#pragma once

#include <QString>

#include <optional>

namespace cv {

// What the X server offers this program, for the command line's doctor.
struct X11Facts {
    QString display;  // $DISPLAY
    bool connected = false;
    std::optional<QString> xinputVersion;  // "2.2" and up is what the keyboard watch needs
    bool xinputSufficient = false;
    std::optional<QString> windowManager;  // the _NET_SUPPORTING_WM_CHECK window's name, when one runs
};

X11Facts probeX11();

}  // namespace cv
