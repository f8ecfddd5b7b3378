#pragma once

#include <QString>

namespace cv {

// How assistive tools see the program as a whole: its own object on the accessibility bus described by
// `description` (Qt's default is the path of its binary), and each of its plain top-level windows (the
// panel, settings, first-run, About) a window with a title rather than an anonymous filler, and page
// stacks layout that a screen reader passes over. Call once, after the application object exists.
void introduceToAssistiveTools(const QString& description);

}  // namespace cv
