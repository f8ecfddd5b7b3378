#include "platform/linux/install/DetachedProcessStarter.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QProcess>

namespace cv {

std::optional<QString> DetachedProcessStarter::startDetached(const QString& program,
                                                             const QStringList& arguments) const {
    if (!BlockingCall::permitted("starting a detached program")) {
        return QStringLiteral("starting a program was refused on the main thread");
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        qCWarning(lcUpdate, "cannot start %s: %s", qUtf8Printable(program),
                  qUtf8Printable(process.errorString()));
        return process.errorString();
    }
    return std::nullopt;
}

}  // namespace cv
