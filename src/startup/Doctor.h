#pragma once

#include <QTextStream>

namespace cv {

class AtspiAccessibility;

class Doctor {
public:
    // Checks each thing the program needs from the desktop and prints it with the way to fix what is
    // missing. Returns 0 when menus can be read, 2 otherwise. Blocks (a worker thread).
    static int run(QTextStream& out, AtspiAccessibility& accessibility);
};

}  // namespace cv
