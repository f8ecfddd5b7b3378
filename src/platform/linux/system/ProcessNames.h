#pragma once

#include <QStringList>

#include <sys/types.h>

namespace cv {

// The names a process goes by without asking it: its command name (/proc/PID/comm), the file name of its
// program (/proc/PID/exe) and of its first argument. Empty when the process is gone; what the system does
// not show (another user's program file) is left out.
// For a Java virtual machine ("java"), the program it runs is named too: its jar's name, or its main class.
QStringList processNames(pid_t pid);

// The file name of the program the process runs (/proc/PID/exe); empty when the system does not show it.
QString programFileName(pid_t pid);

// The program a Java virtual machine runs, from its arguments (after the program's own name): "jedit" of
// "-jar /usr/share/jedit/jedit.jar", "jEdit" of "-cp a.jar org.gjt.sp.jedit.jEdit"; empty when none.
QString javaProgramName(const QStringList& arguments);

}  // namespace cv
