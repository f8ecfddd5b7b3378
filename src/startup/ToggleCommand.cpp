#include "startup/ToggleCommand.h"

#include "cli/CliOptions.h"
#include "startup/ResidentInstance.h"

#include <QCoreApplication>

namespace cv {

int runToggleCommand(QTextStream& err) {
    const std::unique_ptr<SingleInstance> resident = residentInstance();
    SingleInstance& instance = *resident;
    QObject::connect(&instance, &SingleInstance::contactEnded, &instance, [&instance, &err](bool told) {
        if (told) {
            QCoreApplication::exit(cli::ExitCode::success);
            return;
        }
        if (instance.instanceRunning()) {
            err << "cindervault: the resident program runs but does not answer (no reply within "
                << SingleInstance::contactTimeout.count() << " ms)\n";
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
