#pragma once

#include <QJsonObject>

namespace cv::crashreport {

// The filter every event passes before it is stored or sent: removes the user and the server name, and
// writes the user's home directory as "~" wherever a string of the event starts a path with it (module and
// file paths), in the form given and, where a symbolic link leads to it, in its resolved form, so no report
// names the user. Never drops an event.
QJsonObject scrubEvent(QJsonObject event, const QString& homeDirectory);

}  // namespace cv::crashreport
