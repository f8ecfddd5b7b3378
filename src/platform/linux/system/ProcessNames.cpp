#include "platform/linux/system/ProcessNames.h"

#include <QFile>
#include <QFileInfo>

namespace cv {

QStringList processNames(pid_t pid) {
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QStringList names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    };
    QFile comm(proc + QStringLiteral("comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        add(QString::fromLocal8Bit(comm.readAll()).trimmed());
    }
    add(QFileInfo(QFileInfo(proc + QStringLiteral("exe")).symLinkTarget()).fileName());
    QFile commandLine(proc + QStringLiteral("cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray first = commandLine.readAll().split('\0').value(0);
        add(QFileInfo(QString::fromLocal8Bit(first)).fileName());
    }
    return names;
}

}  // namespace cv
