#pragma once

#include <QString>

namespace cv {

// The local server name of the resident instance, one per user and X display:
// "cindervault-<uid>-<display>", where the display keeps its host and number but not its screen (":0.1" and
// ":0" are one session). A path inside `runtimeDir` when that is given, so the socket lives in the user's
// private runtime folder; a bare name (in the temporary folder) otherwise.
QString residentInstanceName(uint uid, QStringView display, const QString& runtimeDir);
// The same for this process: its user, $DISPLAY and $XDG_RUNTIME_DIR.
QString residentInstanceName();

}  // namespace cv
