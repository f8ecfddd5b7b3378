#include "platform/linux/JsonPreferenceStore.h"

#include "platform/PreferenceValue.h"
#include "platform/linux/AsideFile.h"
#include "platform/linux/PreferenceJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace cv {

JsonPreferenceStore::JsonPreferenceStore() : JsonPreferenceStore(defaultPath()) {}

JsonPreferenceStore::JsonPreferenceStore(const QString& path) : path_(path), writable_(!path.isEmpty()) {
    load();
}

QString JsonPreferenceStore::defaultPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) {
        return {};
    }
    return folder + QStringLiteral("/cindervault/preferences.json");
}

QVariant JsonPreferenceStore::value(const QString& key) const {
    return values_.value(key);
}

void JsonPreferenceStore::setValue(const QString& key, const QVariant& value) {
    const QVariant normalized = normalizedPreferenceValue(value);
    if (!normalized.isValid() || encodePreferenceValue(normalized).isUndefined()) {
        return;
    }
    values_.insert(key, normalized);
    save();
}

void JsonPreferenceStore::load() {
    const QFileInfo info(path_);
    if (path_.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return;
    }
    QFile file(path_);
    std::optional<QVariantMap> decoded;
    if (file.open(QIODevice::ReadOnly)) {
        decoded = decodePreferenceDocument(file.readAll());
    }
    if (!decoded) {
        setAsideUnreadableFile();
        return;
    }
    values_ = *decoded;
}

void JsonPreferenceStore::setAsideUnreadableFile() {
    const std::optional<QString> aside = moveAside(path_, QDateTime::currentDateTimeUtc());
    if (aside) {
        qWarning("Unreadable preferences file moved to %s; starting from defaults", qUtf8Printable(*aside));
    } else {
        writable_ = false;
        qWarning("Unreadable preferences file %s could not be moved aside; changes will not be saved",
                 qUtf8Printable(path_));
    }
}

void JsonPreferenceStore::save() const {
    if (!writable_) {
        return;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes a temporary file beside the target and renames it over the target on commit, so a
    // crash leaves either the old file or the new one. Without commit() the temporary file is removed.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(encodePreferenceDocument(values_));
    file.commit();
}

}  // namespace cv
