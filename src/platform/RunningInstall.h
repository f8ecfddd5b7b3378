#pragma once

#include <QString>

namespace cv {

// Where the running program is installed, and whether it may replace that install itself.
struct InstallLocation {
    QString folder;   // the sealed user install's top folder (it holds bin/cindervault), when updatable
    QString refusal;  // otherwise: why the program cannot update itself and how to update it, for the user

    bool updatable() const { return refusal.isEmpty() && !folder.isEmpty(); }
};

class RunningInstall {
public:
    virtual ~RunningInstall() = default;
    virtual InstallLocation locate() const = 0;
    virtual qint64 processId() const = 0;
};

}  // namespace cv
