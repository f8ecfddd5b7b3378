#pragma once

#include <QStringList>

#include <sys/types.h>

namespace cv {

// The names a process goes by without asking it: its command name (/proc/PID/comm), the file name of its
// program (/proc/PID/exe) and of its first argument. Empty when the process is gone; what the system does
// not show (another user's program file) is left out.
QStringList processNames(pid_t pid);

}  // namespace cv
