#include "platform/linux/xdg/AutostartEntry.h"

#include "util/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace cv {

namespace {

constexpr QLatin1StringView entryFileName{"cindervault.desktop"};

QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// The key file's escapes of a string value: a backslash and the control characters it cannot hold.
QString escapedStringValue(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::optional<LoginItemFailure> failure(LoginItemError error, const QString& description) {
    qCWarning(lcApp) << "Start at login:" << description;
    return LoginItemFailure{error, description};
}

}  // namespace

AutostartEntry::AutostartEntry(QString programPath, QString autostartFolder)
    : programPath_(std::move(programPath))
    , folder_(autostartFolder.isEmpty() ? defaultFolder() : std::move(autostartFolder)) {}

QString AutostartEntry::entryPath() const {
    return folder_ + u'/' + entryFileName;
}

QString AutostartEntry::quotedExecArgument(const QString& argument) {
    // Always quoted: the rule for arguments with reserved characters is then kept whatever the path holds.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        } else if (c == u'%') {
            quoted += u'%';  // a literal percent sign is doubled, or it reads as a field code
        }
        quoted += c;
    }
    return quoted + u'"';
}

// TryExec: once the program is removed (a package purged), the session skips the entry instead of trying to
// start it at every login.
QByteArray AutostartEntry::entryText(const QString& programPath) {
    const QString text =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Cindervault\n"
            "Comment=Search and run the menu commands of the application in front\n"
            "Exec=%1\n"
            "TryExec=%2\n"
            "Icon=cindervault\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(escapedStringValue(quotedExecArgument(programPath)), escapedStringValue(programPath));
    return text.toUtf8();
}

std::optional<LoginItemFailure> AutostartEntry::registerItem() {
    if (!QDir().mkpath(folder_)) {
        return failure(LoginItemError::cannotWrite,
                       QStringLiteral("Cannot create the folder %1").arg(folder_));
    }
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        return failure(LoginItemError::cannotWrite, file.errorString());
    }
    file.write(entryText(programPath_));
    if (!file.commit()) {
        return failure(LoginItemError::cannotWrite, file.errorString());
    }
    return std::nullopt;
}

std::optional<LoginItemFailure> AutostartEntry::unregisterItem() {
    QFile file(entryPath());
    if (!QFileInfo::exists(entryPath()) && !QFileInfo(entryPath()).isSymLink()) {
        return std::nullopt;
    }
    if (!file.remove()) {
        return failure(LoginItemError::cannotRemove, file.errorString());
    }
    return std::nullopt;
}

}  // namespace cv
