#include "startup/ToggleCommand.h"

#include "app/SingleInstance.h"
#include "cli/CliOptions.h"
#include "platform/linux/xdg/InstanceName.h"

#include <QCoreApplication>

namespace cv {

int runToggleCommand(QTextStream& err) {
    SingleInstance instance(residentInstanceName());
    QObject::connect(&instance, &SingleInstance::contactEnded, &instance, [&instance, &err](bool told) {
        if (told) {
            QCoreApplication::exit(cli::ExitCode::success);
            return;
        }
        if (instance.instanceRunning()) {
            err << "cindervault: the resident program did not answer within "
                << SingleInstance::contactTimeout.count() << " ms\n";
        } else {
            err << "cindervault: no resident program runs in this session; start cindervault first\n";
        }
        err.flush();
        QCoreApplication::exit(cli::ExitCode::noResident);
    });
    instance.tell(SingleInstance::toggleMessage);
    return QCoreApplication::exec();
}

}  // namespace cv
