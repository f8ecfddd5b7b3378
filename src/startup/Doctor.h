#pragma once

#include <QTextStream>

namespace cv {

class AtspiAccessibility;
struct DesktopSession;

class Doctor {
public:
    // Checks each thing the program needs from the desktop and prints it with the way to fix what is
    // missing; in a Wayland session also what works there and how to bind `toggleCommand` to a key. Returns
    // 0 when menus can be read, 2 otherwise. Blocks (a worker thread).
    static int run(QTextStream& out, AtspiAccessibility& accessibility, const DesktopSession& session,
                   const QString& toggleCommand);
};

}  // namespace cv
