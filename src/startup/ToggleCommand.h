#pragma once

#include <QTextStream>

namespace cv {

// `cindervault toggle`: tells the resident program of this session, through its single-instance channel, to
// open the panel for the application in front or close it. Runs the event loop until the resident answers
// or the contact times out; returns the exit status (noResident with a line on `err` when nobody answered).
int runToggleCommand(QTextStream& err);

}  // namespace cv
