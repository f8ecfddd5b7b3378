#include "platform/linux/xdg/AutostartEntry.h"

#include "platform/linux/xdg/DesktopEntryGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace cv {

namespace {

QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// Earlier builds named the user's entry after the program, not the desktop entry: such an entry still counts,
// and the next change of the setting takes it away.
QString earlierEntryPath() {
    return userFolder() + QStringLiteral("/cindervault.desktop");
}

// $XDG_CONFIG_DIRS (or its default), most important first: the configuration folders after the user's own.
QStringList systemFolders() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1);
    for (QString& folder : folders) {
        folder += QStringLiteral("/autostart");
    }
    return folders;
}

bool present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool shownInThisDesktop(const DesktopEntryGroup& entry) {
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    const auto namesOne = [&desktops](const QStringList& names) {
        return std::any_of(desktops.cbegin(), desktops.cend(),
                           [&names](const QString& desktop) { return names.contains(desktop); });
    };
    const QStringList only = entry.list(QStringLiteral("OnlyShowIn"));
    return (only.isEmpty() || namesOne(only)) && !namesOne(entry.list(QStringLiteral("NotShowIn")));
}

bool tryExecFound(const DesktopEntryGroup& entry) {
    const QString program = entry.value(QStringLiteral("TryExec"));
    if (program.isEmpty()) {
        return true;
    }
    if (!program.startsWith(u'/')) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    }
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

bool startsAtLogin(const QString& path) {
    const std::optional<DesktopEntryGroup> entry = DesktopEntryGroup::read(path);
    return entry && !entry->boolean(QStringLiteral("Hidden"), false) &&
           entry->boolean(QStringLiteral("X-GNOME-Autostart-enabled"), true) && tryExecFound(*entry) &&
           shownInThisDesktop(*entry);
}

// Whether the session starts the entry `fileName` from the most important of `folders` that has one; none
// when none has.
std::optional<bool> startedFrom(const QStringList& folders, const QString& fileName) {
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + fileName;
        if (present(path)) {
            return startsAtLogin(path);
        }
    }
    return std::nullopt;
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

// TryExec: once the program is removed (a package purged), the session skips the entry instead of trying to
// start it at every login.
QByteArray textOfEntry(const QString& programPath, QLatin1StringView switchLine) {
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Cindervault\n"
                             "Comment=Search and run the menu commands of the application in front\n"
                             "Exec=%1\n"
                             "TryExec=%2\n"
                             "Icon=cindervault\n"
                             "Terminal=false\n"
                             "%3\n")
                             .arg(escapedStringValue(AutostartEntry::quotedExecArgument(programPath)),
                                  escapedStringValue(programPath), switchLine);
    return text.toUtf8();
}

}  // namespace

AutostartEntry::AutostartEntry(QString programPath, QString entryId)
    : programPath_(std::move(programPath)), fileName_(std::move(entryId) + QStringLiteral(".desktop")) {}

QString AutostartEntry::entryPath() const {
    return userFolder() + u'/' + fileName_;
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

QByteArray AutostartEntry::entryText(const QString& programPath) {
    return textOfEntry(programPath, QLatin1StringView("X-GNOME-Autostart-enabled=true"));
}

QByteArray AutostartEntry::hiddenEntryText(const QString& programPath) {
    return textOfEntry(programPath, QLatin1StringView("Hidden=true"));
}

bool AutostartEntry::isRegistered() const {
    const std::optional<bool> started = startedFrom(QStringList{userFolder()} + systemFolders(), fileName_);
    if (!started && hasEarlierEntry()) {
        return startsAtLogin(earlierEntryPath());
    }
    return started.value_or(false);
}

bool AutostartEntry::hasEarlierEntry() const {
    return earlierEntryPath() != entryPath() && present(earlierEntryPath());
}

std::optional<LoginItemFailure> AutostartEntry::removeEarlierEntry() const {
    if (!hasEarlierEntry()) {
        return std::nullopt;
    }
    QFile file(earlierEntryPath());
    if (!file.remove()) {
        return LoginItemFailure{
            LoginItemError::cannotRemove,
            QStringLiteral("Cannot remove %1: %2").arg(file.fileName(), file.errorString())};
    }
    return std::nullopt;
}

std::optional<LoginItemFailure> AutostartEntry::registerItem() {
    if (std::optional<LoginItemFailure> failure = removeEarlierEntry()) {
        return failure;
    }
    if (!present(entryPath()) && isRegistered()) {
        return std::nullopt;
    }
    return write(entryText(programPath_));
}

std::optional<LoginItemFailure> AutostartEntry::unregisterItem() {
    if (std::optional<LoginItemFailure> failure = removeEarlierEntry()) {
        return failure;
    }
    if (startedFrom(systemFolders(), fileName_).value_or(false)) {
        return write(hiddenEntryText(programPath_));
    }
    if (!present(entryPath())) {
        return std::nullopt;
    }
    QFile file(entryPath());
    if (!file.remove()) {
        return LoginItemFailure{LoginItemError::cannotRemove,
                                QStringLiteral("Cannot remove %1: %2").arg(entryPath(), file.errorString())};
    }
    return std::nullopt;
}

std::optional<LoginItemFailure> AutostartEntry::write(const QByteArray& text) const {
    const QString folder = userFolder();
    if (!QDir().mkpath(folder)) {
        return LoginItemFailure{LoginItemError::cannotWrite,
                                QStringLiteral("Cannot create the folder %1").arg(folder)};
    }
    QSaveFile file(entryPath());
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) {
        return std::nullopt;
    }
    return LoginItemFailure{LoginItemError::cannotWrite,
                            QStringLiteral("Cannot write %1: %2").arg(entryPath(), file.errorString())};
}

}  // namespace cv
