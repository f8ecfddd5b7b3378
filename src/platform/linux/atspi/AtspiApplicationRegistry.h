#pragma once

#include "platform/linux/atspi/AtspiTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace cv::atspi {

class AtspiBusyApplications;

// The applications registered on the accessibility bus: their objects, processes and names. Processes come
// from the bus daemon and are kept (unique bus names are never reused); names are asked of the applications.
// Blocks: not on the main thread. Any thread.
class AtspiApplicationRegistry {
public:
    struct RegisteredApplication {
        ObjectRef ref;
        pid_t pid = 0;
        QString name;
    };
    enum class Names { Read, Skip };

    // `busy`: applications not to ask for their names now.
    explicit AtspiApplicationRegistry(AtspiBusyApplications& busy) : busy_(busy) {}

    // The registry's own list of applications on `bus`: no application is asked, so a busy one cannot slow
    // it. Empty when the registry does not answer.
    static QList<ObjectRef> registryApplications(QDBusConnection& bus);
    // Every application registered on the bus, with its process (and its name unless skipped); empty when
    // the bus does not answer.
    QList<RegisteredApplication> registeredApplications(Names names = Names::Read);
    // The name the application of `pid` registered with; none when it is not registered, unnamed, or known
    // not to answer now.
    std::optional<QString> applicationName(pid_t pid);

private:
    AtspiBusyApplications& busy_;
    QMutex pidsMutex_;
    QHash<QString, pid_t> pidByService_;
};

}  // namespace cv::atspi
