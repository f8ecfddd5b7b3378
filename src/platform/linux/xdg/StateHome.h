#pragma once

#include <QString>

namespace cv {

// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or not absolute.
QString xdgStateHome();

}  // namespace cv
