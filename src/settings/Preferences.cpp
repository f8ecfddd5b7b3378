#include "settings/Preferences.h"

#include "settings/PreferenceKeys.h"

namespace cv {

QVariant Preferences::readObject(const QString& key) const { return store_.value(key); }

bool Preferences::readBool(const QString& key) const {
    const QVariant value = readObject(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

qint64 Preferences::readInteger(const QString& key) const {
    const QVariant value = readObject(key);
    return value.typeId() == QMetaType::LongLong ? value.toLongLong() : 0;
}

std::optional<QString> Preferences::readString(const QString& key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QDateTime> Preferences::readDate(const QString& key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<QVariantMap> Preferences::readDictionary(const QString& key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

void Preferences::writeBool(const QString& key, bool value) { store_.setValue(key, value); }

void Preferences::writeInteger(const QString& key, qint64 value) {
    store_.setValue(key, QVariant::fromValue(value));
}

void Preferences::writeObject(const QString& key, const QVariant& value) { store_.setValue(key, value); }

bool Preferences::hasLaunchedBefore() const { return readBool(PreferenceKeys::hasLaunchedBefore); }

bool Preferences::hideMenuBarIcon() const { return readBool(PreferenceKeys::hideMenuBarIcon); }

bool Preferences::launchAtLogin() const { return readBool(PreferenceKeys::launchAtLogin); }

QString Preferences::appearance() const {
    return readString(PreferenceKeys::appearance).value_or(QStringLiteral("system"));
}

bool Preferences::analyticsEnabled() const { return readBool(PreferenceKeys::analyticsEnabled); }

bool Preferences::autoUpdateCheck() const {
    const QVariant value = readObject(PreferenceKeys::autoUpdateCheck);
    return value.typeId() != QMetaType::Bool || value.toBool();
}

std::optional<QDateTime> Preferences::lastUpdateCheckDate() const {
    return readDate(PreferenceKeys::lastUpdateCheckDate);
}

}  // namespace cv
