#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cv {

// Starts a program that outlives this one: its output goes to the null device and nobody waits for it.
// Starting waits for the child's exec, so it is refused on the main thread (BlockingCall).
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Nothing once the program runs, else why it could not be started.
    virtual std::optional<QString> startDetached(const QString& program,
                                                 const QStringList& arguments) const = 0;
};

}  // namespace cv
