#include "settings/Preferences.h"

#include "settings/PreferenceKeys.h"

namespace cv {

QVariant Preferences::readObject(QAnyStringView key) const {
    return store_.value(key.toString());
}

bool Preferences::readBool(QAnyStringView key) const {
    const QVariant value = readObject(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

qint64 Preferences::readInteger(QAnyStringView key) const {
    const QVariant value = readObject(key);
    return value.typeId() == QMetaType::LongLong ? value.toLongLong() : 0;
}

std::optional<QString> Preferences::readString(QAnyStringView key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QDateTime> Preferences::readDate(QAnyStringView key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    return value.toDateTime();
}

std::optional<QVariantMap> Preferences::readDictionary(QAnyStringView key) const {
    const QVariant value = readObject(key);
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value.toMap();
}

void Preferences::writeBool(QAnyStringView key, bool value) {
    store_.setValue(key.toString(), value);
}

void Preferences::writeInteger(QAnyStringView key, qint64 value) {
    store_.setValue(key.toString(), QVariant::fromValue(value));
}

void Preferences::writeObject(QAnyStringView key, const QVariant& value) {
    store_.setValue(key.toString(), value);
}

void Preferences::updateObject(QAnyStringView key, const PreferenceStore::Change& change) {
    store_.updateValue(key.toString(), change);
}

QMetaObject::Connection Preferences::onChange(const std::function<void(const QStringList& keys)>& handler) {
    return QObject::connect(&store_, &PreferenceStore::changed, handler);
}

bool Preferences::hasLaunchedBefore() const {
    return readBool(PreferenceKeys::hasLaunchedBefore);
}

bool Preferences::hideMenuBarIcon() const {
    return readBool(PreferenceKeys::hideMenuBarIcon);
}

bool Preferences::launchAtLogin() const {
    return readBool(PreferenceKeys::launchAtLogin);
}

QString Preferences::appearance() const {
    return readString(PreferenceKeys::appearance).value_or(QStringLiteral("system"));
}

bool Preferences::analyticsEnabled() const {
    return readBool(PreferenceKeys::analyticsEnabled);
}

bool Preferences::autoUpdateCheck() const {
    const QVariant value = readObject(PreferenceKeys::autoUpdateCheck);
    return value.typeId() != QMetaType::Bool || value.toBool();
}

std::optional<QDateTime> Preferences::lastUpdateCheckDate() const {
    return readDate(PreferenceKeys::lastUpdateCheckDate);
}

}  // namespace cv
