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
    add(programFileName(pid));
    QFile commandLine(proc + QStringLiteral("cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        QStringList arguments;
        for (const QByteArray& argument : commandLine.readAll().split('\0')) {
            arguments.append(QString::fromLocal8Bit(argument));
        }
        add(QFileInfo(arguments.value(0)).fileName());
        if (names.contains(QLatin1String("java"))) {
            add(javaProgramName(arguments.mid(1)));
        }
    }
    return names;
}

QString programFileName(pid_t pid) {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget()).fileName();
}

QString javaProgramName(const QStringList& arguments) {
    // Options that take the next argument as their value.
    static const QStringList withValue = {QStringLiteral("-cp"), QStringLiteral("-classpath"),
                                          QStringLiteral("--class-path"), QStringLiteral("-p"),
                                          QStringLiteral("--module-path")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("-jar")) {
            return QFileInfo(arguments.value(i + 1)).completeBaseName();
        }
        if (withValue.contains(argument)) {
            ++i;
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            return argument.section(QLatin1Char('.'), -1);  // the main class, without its package
        }
    }
    return {};
}

}  // namespace cv
