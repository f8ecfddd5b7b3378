#include "platform/linux/PreferenceJson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>

#include <cmath>
#include <limits>

namespace cv {

namespace {

constexpr qint64 formatVersion = 1;

inline constexpr QLatin1StringView formatMember{"format"};
inline constexpr QLatin1StringView valuesMember{"values"};
inline constexpr QLatin1StringView typeMember{"type"};
inline constexpr QLatin1StringView valueMember{"value"};

namespace Tag {
inline constexpr QLatin1StringView boolean{"bool"};
inline constexpr QLatin1StringView integer{"integer"};
inline constexpr QLatin1StringView real{"double"};
inline constexpr QLatin1StringView string{"string"};
inline constexpr QLatin1StringView date{"date"};
inline constexpr QLatin1StringView map{"map"};
}  // namespace Tag

// JSON numbers have no infinities nor NaN; those are spelled out instead.
inline constexpr QLatin1StringView positiveInfinity{"inf"};
inline constexpr QLatin1StringView negativeInfinity{"-inf"};
inline constexpr QLatin1StringView notANumber{"nan"};

QJsonValue tagged(QLatin1StringView type, const QJsonValue& value) {
    return QJsonObject{{typeMember, type}, {valueMember, value}};
}

QJsonValue encodeDouble(double value) {
    if (std::isnan(value)) {
        return notANumber;
    }
    if (std::isinf(value)) {
        return value > 0 ? positiveInfinity : negativeInfinity;
    }
    return value;
}

QVariant decodeDouble(const QJsonValue& json) {
    if (json.isDouble()) {
        return json.toDouble();
    }
    const QString text = json.toString();
    if (text == positiveInfinity) {
        return std::numeric_limits<double>::infinity();
    }
    if (text == negativeInfinity) {
        return -std::numeric_limits<double>::infinity();
    }
    if (text == notANumber) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return {};
}

QJsonValue encodeMap(const QVariantMap& map) {
    QJsonObject entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QJsonValue entry = encodePreferenceValue(it.value());
        if (entry.isUndefined()) {
            return QJsonValue::Undefined;
        }
        entries.insert(it.key(), entry);
    }
    return entries;
}

QVariant decodeMap(const QJsonObject& entries) {
    QVariantMap map;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        QVariant entry = decodePreferenceValue(it.value());
        if (!entry.isValid()) {
            return {};
        }
        map.insert(it.key(), entry);
    }
    return map;
}

QVariant decodeInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? QVariant::fromValue(value) : QVariant();
}

QVariant decodeDate(const QString& text) {
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    return date.isValid() ? QVariant(date.toUTC()) : QVariant();
}

}  // namespace

QJsonValue encodePreferenceValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return tagged(Tag::boolean, value.toBool());
        case QMetaType::LongLong:
            return tagged(Tag::integer, QString::number(value.toLongLong()));
        case QMetaType::Double:
            return tagged(Tag::real, encodeDouble(value.toDouble()));
        case QMetaType::QString:
            return tagged(Tag::string, value.toString());
        case QMetaType::QDateTime: {
            // Empty for an invalid date or a year ISO 8601 cannot write.
            const QString text = value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
            return text.isEmpty() ? QJsonValue::Undefined : tagged(Tag::date, text);
        }
        case QMetaType::QVariantMap: {
            const QJsonValue entries = encodeMap(value.toMap());
            return entries.isUndefined() ? QJsonValue::Undefined : tagged(Tag::map, entries);
        }
        default:
            return QJsonValue::Undefined;
    }
}

QVariant decodePreferenceValue(const QJsonValue& json) {
    const QJsonObject object = json.toObject();
    const QString type = object.value(typeMember).toString();
    const QJsonValue value = object.value(valueMember);
    if (type == Tag::boolean && value.isBool()) {
        return value.toBool();
    }
    if (type == Tag::integer && value.isString()) {
        return decodeInteger(value.toString());
    }
    if (type == Tag::real) {
        return decodeDouble(value);
    }
    if (type == Tag::string && value.isString()) {
        return value.toString();
    }
    if (type == Tag::date && value.isString()) {
        return decodeDate(value.toString());
    }
    if (type == Tag::map && value.isObject()) {
        return decodeMap(value.toObject());
    }
    return {};
}

QByteArray encodePreferenceDocument(const QVariantMap& values) {
    const QJsonObject document{{formatMember, formatVersion}, {valuesMember, encodeMap(values)}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

std::optional<QVariantMap> decodePreferenceDocument(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject document = parsed.object();
    const QJsonValue values = document.value(valuesMember);
    if (error.error != QJsonParseError::NoError ||
        document.value(formatMember).toInteger(-1) != formatVersion || !values.isObject()) {
        return std::nullopt;
    }
    const QVariant decoded = decodeMap(values.toObject());
    if (!decoded.isValid()) {
        return std::nullopt;
    }
    return decoded.toMap();
}

}  // namespace cv
